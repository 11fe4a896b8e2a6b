#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The editor tests need the framework's GUI side (message manager, fonts, desktop) alive
// for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
