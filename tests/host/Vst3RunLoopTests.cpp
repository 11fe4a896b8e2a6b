#include <gtest/gtest.h>

#include "vst3fixture/Vst3EditorWindow.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;
using Vst3Fixture::ComponentHandler;
using Vst3Fixture::EditorWindow;

namespace
{
/** Two instances of the built VST3 in one host process whose editors share the host's one
    run loop, with audio playing through both from the loop's own thread. */
class TwoEditorsOneRunLoop : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || ! EditorWindow::prepareDisplay())
            GTEST_SKIP() << "no display";

        ASSERT_TRUE (module().isLoaded()) << module().getError();

        for (auto& plugIn : plugIns)
        {
            plugIn = std::make_unique<Vst3Fixture::PlugIn> (module(), host);
            ASSERT_TRUE (plugIn->isReady()) << plugIn->getError();
            ASSERT_TRUE (plugIn->startProcessing (sampleRate, blockSize));
        }
    }

    static Vst3Fixture::Module& module()
    {
        static Vst3Fixture::Module loaded (KELVARIS_VST3_BUNDLE);
        return loaded;
    }

    /** Plays noise through both instances in real time while the run loop serves the editors. */
    void playFor (std::chrono::milliseconds duration)
    {
        const auto blockTime = std::chrono::milliseconds ((long long) (1000.0 * blockSize / sampleRate));

        for (auto played = 0ms; played < duration; played += blockTime)
        {
            for (auto& plugIn : plugIns)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    noise = noise * 1664525u + 1013904223u;
                    left[(size_t) i] = right[(size_t) i] = (float) (noise >> 8) / 16777216.0f - 0.5f;
                }

                plugIn->process (left.data(), right.data(), blockSize);
            }

            runLoop.runFor (blockTime);
        }
    }

    /** How many pixels of the window change while audio plays for the given time. */
    long pixelsChangedWhilePlaying (const EditorWindow& window, std::chrono::milliseconds duration)
    {
        const auto before = window.capture();
        playFor (duration);
        return EditorWindow::countChangedPixels (before, window.capture());
    }

    Vst3Fixture::HostApplication host;
    Vst3Fixture::RunLoop runLoop;
    std::array<std::unique_ptr<Vst3Fixture::PlugIn>, 2> plugIns;
    std::array<float, blockSize> left {}, right {};
    std::uint32_t noise = 1;
};

// The effect's Bypass button at the editor's design size.
constexpr int bypassX = 641, bypassY = 30;
} // namespace

// A host with one run loop for every plug-in window (Ardour): closing one editor while playing
// must leave the other one drawing and answering the mouse.
TEST_F (TwoEditorsOneRunLoop, ClosingOneEditorLeavesTheOtherItsTimerAndEvents)
{
    auto closing = std::make_unique<EditorWindow> (*plugIns[0], runLoop, 0, 760);
    EditorWindow staying (*plugIns[1], runLoop, 0, 0);
    ASSERT_TRUE (closing->isOpen()) << closing->getError();
    ASSERT_TRUE (staying.isOpen()) << staying.getError();
    ASSERT_LE (staying.getHeight(), 760) << "the windows must not overlap";

    playFor (1000ms); // laid out, analysers filled
    EXPECT_GT (pixelsChangedWhilePlaying (staying, 500ms), 100) << "while both editors are open";

    closing.reset();
    playFor (200ms);
    EXPECT_GT (runLoop.countEventRegistrations(), 0u) << "the open editor's handler left the host's loop";
    EXPECT_GT (pixelsChangedWhilePlaying (staying, 1000ms), 100) << "the open editor's timer stopped drawing";

    const auto editsBefore = plugIns[1]->getEdits().size();
    staying.click (bypassX, bypassY);
    playFor (300ms);
    const auto& edits = plugIns[1]->getEdits();
    ASSERT_GE (edits.size(), editsBefore + 3) << "the open editor ignored a click on Bypass";
    EXPECT_EQ (edits[editsBefore].step, ComponentHandler::EditStep::begin);
    EXPECT_EQ (edits[editsBefore + 1].step, ComponentHandler::EditStep::perform);
    EXPECT_EQ (edits[editsBefore + 1].value, 1.0) << "Bypass turned on";
    EXPECT_EQ (edits.back().step, ComponentHandler::EditStep::end);
}

// The last editor to close takes the plug-in's handlers out of the host's loop: none is left
// for the host to call into.
TEST_F (TwoEditorsOneRunLoop, TheLastEditorToCloseLeavesNoHandlerInTheLoop)
{
    {
        EditorWindow first (*plugIns[0], runLoop, 0, 0);
        EditorWindow second (*plugIns[1], runLoop, 0, 760);
        ASSERT_TRUE (first.isOpen()) << first.getError();
        ASSERT_TRUE (second.isOpen()) << second.getError();
        playFor (300ms);
        EXPECT_GT (runLoop.countEventRegistrations(), 0u);
    }

    playFor (100ms);
    EXPECT_EQ (runLoop.countEventRegistrations(), 0u);
}
