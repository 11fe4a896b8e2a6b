/*
 * Tests a probe's X connection against a second client on the same display, which opens its own
 * Xlib connection to create, map and destroy windows. That client syncs after each request, so the
 * server has finished the work before the probe asks about it. One test expects a live window's
 * bounds and then empty bounds once the window is gone. The other keeps a thread making and
 * destroying windows while the probe waits, and expects empty bounds back.
 */
#include <gtest/gtest.h>

#include "XWindowProbe.h"

#include <X11/Xlib.h>

#include <atomic>
#include <thread>

namespace
{
/** A second client of the display in DISPLAY, making and destroying windows of its own. */
class OtherClient
{
public:
    // XOpenDisplay with a null name uses DISPLAY and gives null on failure, which SetUp then
    // asserts against.
    OtherClient() : display (XOpenDisplay (nullptr)) {}

    ~OtherClient()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Window makeWindow (int x, int y, int width, int height)
    {
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, (unsigned) width,
                                                 (unsigned) height, 0, 0, 0);
        XMapWindow (display, window);
        // Without this sync the probe's separate connection could ask before the window exists.
        XSync (display, False);
        return window;
    }

    void destroy (Window window)
    {
        XDestroyWindow (display, window);
        // Syncing here means the probe's next query meets a window the server has already
        // destroyed.
        XSync (display, False);
    }

    Display* const display;
};

class XWindowProbeOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (probe.isOpen()) << "the probe tests need an X display in DISPLAY";
        ASSERT_NE (other.display, nullptr);
    }

    XWindowProbe::Connection& probe = XWindowProbe::defaultDisplay();
    OtherClient other;
};

TEST_F (XWindowProbeOnDisplay, AWindowThatIsGoneAnswersNone)
{
    const auto window = other.makeWindow (10, 20, 30, 40);
    EXPECT_EQ (probe.boundsOf (window), (XWindowProbe::WindowBounds { 10, 20, 30, 40 }));

    // Xlib's default error handler would end this process here.
    other.destroy (window);
    EXPECT_EQ (probe.boundsOf (window), XWindowProbe::WindowBounds {});
}

TEST_F (XWindowProbeOnDisplay, SearchingSurvivesWindowsVanishingUnderIt)
{
    // Atomic because the churn thread reads it while the test thread clears it.
    std::atomic<bool> searching { true };

    std::thread churn ([this, &searching]
    {
        while (searching)
            other.destroy (other.makeWindow (0, 0, 50, 50));
    });

    EXPECT_EQ (probe.waitForWindow ("no such window", 1, 1500), XWindowProbe::WindowBounds {});

    // Clearing the flag before joining is needed, or the join would wait on an endless loop.
    searching = false;
    churn.join();
}
} // namespace
