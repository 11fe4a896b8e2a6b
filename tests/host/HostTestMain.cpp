#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The framework looks these atoms up without creating them; on a bare X server with no
// window manager they do not exist, and its first window then fails with BadAtom. Creating
// them up front gives the framework (ours and the plug-in's) the server a desktop would give.
void createWindowManagerAtoms()
{
    // Kept for the whole run (see below), and so still reachable when the process ends.
    static auto* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                        "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_FRAME_EXTENTS",
                        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_MOTIF_WM_HINTS" })
        XInternAtom (display, name, False);

    // Kept open: an X server without -noreset forgets its atoms when its last client leaves.
    XFlush (display);
}
} // namespace

// The tests run on the main thread, which the initialiser makes the message thread: the
// framework's VST3 hosting wants its state and editor calls there.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    createWindowManagerAtoms();
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
