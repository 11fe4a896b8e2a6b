#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// This thread is the framework's message thread for the whole run: the processor's editor is
// created and destroyed here, and the CLAP layer's host calls come from here.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
