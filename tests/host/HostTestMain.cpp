#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/WindowManagerAtoms.h"

// The tests run on the main thread, which the initialiser makes the message thread: the
// framework's VST3 hosting wants its state and editor calls there.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Kept open for the whole run (see createWindowManagerAtoms), and so still reachable when
    // the process ends.
    static auto* const display = XOpenDisplay (nullptr);
    createWindowManagerAtoms (display);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
