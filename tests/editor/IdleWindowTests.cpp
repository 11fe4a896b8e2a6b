// A window that has nothing to draw must stop waking the message thread (hosts keep closed
// editors' windows), and must still draw and still call its vblank listeners when asked again.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);
    }

    int paints = 0;
};

std::string firstLineOf (const std::filesystem::path& file)
{
    std::ifstream in (file);
    std::string line;
    std::getline (in, line);
    return line;
}

/** How often the framework's timer thread has gone to sleep and woken. With no timer running it
    wakes every 100 ms; a window's vblank timer makes it wake at the display's rate. */
long timerThreadWakes()
{
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        if (firstLineOf (task.path() / "comm") != "JUCE Timer")
            continue;

        std::ifstream status (task.path() / "status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                return std::stol (line.substr (line.find (':') + 1));
    }

    return -1;
}

class IdleWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setBounds (40, 40, 240, 120);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        serveUntil ([this] { return window.paints > 0; }, 5000);
        ASSERT_GT (window.paints, 0) << "the window was never drawn";
    }

    void TearDown() override
    {
        window.removeFromDesktop();
    }

    static void serve (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    template <typename Condition>
    static void serveUntil (Condition condition, int timeoutMs)
    {
        for (auto waited = 0; waited < timeoutMs && ! condition(); waited += 10)
            serve (10);
    }

    /** Past the 3 s after its last paint at which the window lets go of its image. */
    void letTheWindowRest()
    {
        serve (3600);
    }

    static long timerWakesDuring (int milliseconds)
    {
        const auto before = timerThreadWakes();
        serve (milliseconds);
        return timerThreadWakes() - before;
    }

    PaintCounter window;
};

TEST_F (IdleWindow, StopsWakingTheMessageThread)
{
    ASSERT_GE (timerThreadWakes(), 0) << "no framework timer thread found";

    // A drawing window wakes the timer thread at the display's rate (100 Hz under Xvfb).
    const auto drawing = timerWakesDuring (1000);
    EXPECT_GT (drawing, 40) << "the window's timer was expected to run while it may draw";

    letTheWindowRest();
    const auto resting = timerWakesDuring (1000);
    EXPECT_LT (resting, 25) << "a window with nothing to draw kept its timer running";
}

TEST_F (IdleWindow, DrawsWhenAskedAgain)
{
    letTheWindowRest();
    const auto paintsBefore = window.paints;

    window.repaint();
    serveUntil ([&] { return window.paints > paintsBefore; }, 1000);

    EXPECT_GT (window.paints, paintsBefore) << "a repaint of a resting window was never drawn";
}

TEST_F (IdleWindow, CallsAVBlankListenerAddedWhileResting)
{
    letTheWindowRest();
    auto calls = 0;
    const juce::VBlankAttachment attachment (&window, [&calls] { ++calls; });

    serve (300);
    EXPECT_GT (calls, 5) << "a vblank listener added to a resting window was not called";

    // A listener keeps the timer running, with nothing to draw.
    const auto before = calls;
    serve (3600);
    EXPECT_GT (calls - before, 100);
}
} // namespace
