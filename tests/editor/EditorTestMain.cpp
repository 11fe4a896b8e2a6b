#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "support/WindowManagerAtoms.h"

// The editor tests need the framework's GUI side (message manager, fonts, desktop) alive
// for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Some tests put the editor on the desktop. Kept open for the whole run (see
    // createWindowManagerAtoms), and so still reachable when the process ends.
    static auto* const display = XOpenDisplay (nullptr);
    createWindowManagerAtoms (display);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
