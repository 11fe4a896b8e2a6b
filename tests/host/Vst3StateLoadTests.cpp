#include <gtest/gtest.h>

#include "vst3fixture/Vst3EditorWindow.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using Vst3Fixture::ComponentHandler;
using Vst3Fixture::EditorWindow;
using Vst3Fixture::PlugIn;

namespace
{
// Visible parameters in the host's order: the effect's 17, then the wrapper's host bypass.
constexpr size_t modeIndex = 6, outputIndex = 9, mixIndex = 16;

/** Normalised values for visible parameters, by index. */
using Settings = std::vector<std::pair<size_t, double>>;

// Long enough for a loaded two-core machine; a wait ends as soon as what it waits for arrives.
constexpr auto noticeWaitLimit = 5s;

/** The built VST3 in a host that loads states as Ardour 7.3 loads a preset: it holds a lock of
    its own over the plug-in across setState and setComponentState, and takes the lock again in
    restartComponent. The host's fixture counts a restart from inside the load instead of
    waiting on itself, so a wrapper that asks for one fails here rather than hangs. */
class HostLockedStateLoad : public ::testing::Test
{
protected:
    struct SavedState
    {
        std::vector<char> bytes;
        std::vector<double> values; // the controller's parameter values that go with it
    };

    void SetUp() override
    {
        // Before the first plug-in: the framework inside looks the display's atoms up once.
        displayReady = std::getenv ("DISPLAY") != nullptr && EditorWindow::prepareDisplay();
        ASSERT_TRUE (module().isLoaded()) << module().getError();

        for (auto* plugIn : { &source, &target })
        {
            *plugIn = std::make_unique<PlugIn> (module(), host);
            ASSERT_TRUE ((*plugIn)->isReady()) << (*plugIn)->getError();
        }
    }

    static Vst3Fixture::Module& module()
    {
        static Vst3Fixture::Module loaded (KELVARIS_VST3_BUNDLE);
        return loaded;
    }

    /** The plug-in's editor in a window whose frame hands out the host's run loop: from then on
        the framework's messages run only when that loop runs, on the test's thread. */
    std::unique_ptr<EditorWindow> openEditor (PlugIn& plugIn)
    {
        auto window = std::make_unique<EditorWindow> (plugIn, runLoop, 0, 0);
        EXPECT_TRUE (window->isOpen()) << window->getError();
        runLoop.runFor (100ms);
        return window;
    }

    /** A state of the effect, saved by the source instance with these visible parameters set. */
    SavedState stateWith (const Settings& settings)
    {
        for (const auto& [index, value] : settings)
            source->setParameter (index, value);

        return { source->getState(), source->getParameterValues() };
    }

    /** Runs the host's loop until the plug-in's host has answered this many notices. */
    ComponentHandler::Notices runLoopUntilNotices (PlugIn& plugIn, int count)
    {
        const auto& handler = plugIn.getHandler();

        for (auto waited = 0ms; waited < noticeWaitLimit && handler.getNotices().valuesChanged < count; waited += 20ms)
            runLoop.runFor (20ms);

        return handler.getNotices();
    }

    static void expectValues (const std::vector<double>& read, const std::vector<double>& expected)
    {
        ASSERT_EQ (read.size(), expected.size());

        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_NEAR (read[i], expected[i], 1.0e-6) << "parameter " << i;
    }

    Vst3Fixture::HostApplication host;
    Vst3Fixture::RunLoop runLoop;
    bool displayReady = false;
    std::unique_ptr<PlugIn> source, target;
};

// Output +6 dB, a quarter wet, Minor; Output -12 dB, three quarters wet, Major.
const Settings louder { { outputIndex, 30.0 / 72.0 }, { mixIndex, 0.25 }, { modeIndex, 0.5 } };
const Settings quieter { { outputIndex, 12.0 / 72.0 }, { mixIndex, 0.75 }, { modeIndex, 0.25 } };

/** Where the framework's messages run while the host loads the state. */
struct MessageLoopCase
{
    const char* name;
    bool editorOnHostRunLoop;
};

const MessageLoopCase messageLoopCases[] {
    // A headless host (ardour7-lua): no editor, the framework runs its own message thread.
    { "PlugInsOwnMessageThread", false },
    // The user loads a preset from the plug-in's window: the host's GUI thread runs them.
    { "HostRunLoopOfAnOpenEditor", true },
};

void PrintTo (const MessageLoopCase& row, std::ostream* os) { *os << row.name; }

class HostLockedStateLoadWhere : public HostLockedStateLoad, public ::testing::WithParamInterface<MessageLoopCase>
{
};
} // namespace

// The load returns without a restart from inside it; the notice that the values changed comes
// afterwards, once the framework's messages run, and the host then reads the state's values.
TEST_P (HostLockedStateLoadWhere, ReturnsAndTellsTheHostTheNewValuesAfterwards)
{
    std::unique_ptr<EditorWindow> editor;

    if (GetParam().editorOnHostRunLoop)
    {
        if (! displayReady)
            GTEST_SKIP() << "no display";

        editor = openEditor (*target);
    }

    const auto saved = stateWith (louder);
    ASSERT_NE (saved.values, target->getParameterValues()) << "the state must change the values";

    ASSERT_TRUE (target->loadState (saved.bytes));
    const auto& handler = target->getHandler();
    EXPECT_EQ (handler.getNotices().restartsInsideLoad, 0)
        << "the plug-in asked for a restart from inside the host's locked load, where Ardour 7.3 waits forever";

    ComponentHandler::Notices notices;

    if (editor != nullptr)
    {
        EXPECT_EQ (handler.getNotices().valuesChanged, 0) << "told before the host's loop ran";
        notices = runLoopUntilNotices (*target, 1);
    }
    else
    {
        notices = handler.waitForNotices (1, noticeWaitLimit);
    }

    ASSERT_EQ (notices.valuesChanged, 1) << "the host was not told that the values changed";
    expectValues (notices.valuesRead, saved.values);
}

INSTANTIATE_TEST_SUITE_P (Cases, HostLockedStateLoadWhere, ::testing::ValuesIn (messageLoopCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// A preset chosen twice in quick succession: one notice, with the values of the second, and
// no further notices while the loop goes on running.
TEST_F (HostLockedStateLoad, StatesLoadedBeforeTheNoticeRunsGiveOneNoticeWithTheLastValues)
{
    if (! displayReady)
        GTEST_SKIP() << "no display";

    const auto editor = openEditor (*target);
    const auto first = stateWith (louder);
    const auto second = stateWith (quieter);
    ASSERT_NE (first.values, second.values);

    ASSERT_TRUE (target->loadState (first.bytes));
    ASSERT_TRUE (target->loadState (second.bytes));
    runLoopUntilNotices (*target, 1);
    runLoop.runFor (300ms);

    const auto notices = target->getHandler().getNotices();
    EXPECT_EQ (notices.restartsInsideLoad, 0);
    ASSERT_EQ (notices.valuesChanged, 1);
    expectValues (notices.valuesRead, second.values);
}

// The host removes the plug-in right after loading a state, before the notice has run: the
// notice is dropped (under AddressSanitizer, a notice that reached the freed controller would
// be reported), while the loop goes on serving the plug-in that stays.
TEST_F (HostLockedStateLoad, ANoticeStillDueWhenTheHostRemovesThePlugInIsDropped)
{
    if (! displayReady)
        GTEST_SKIP() << "no display";

    const auto editor = openEditor (*source);
    const auto saved = stateWith (louder);

    ASSERT_TRUE (target->loadState (saved.bytes));
    EXPECT_EQ (target->getHandler().getNotices().restartsInsideLoad, 0);
    target->close();
    ASSERT_TRUE (source->loadState (saved.bytes));
    ASSERT_EQ (runLoopUntilNotices (*source, 1).valuesChanged, 1) << "the loop did not serve the plug-in that stays";
    runLoop.runFor (100ms);

    EXPECT_EQ (target->getHandler().getNotices().valuesChanged, 0) << "the host heard from a plug-in it had removed";
}
