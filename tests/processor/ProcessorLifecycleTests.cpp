#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

TEST (ProcessorIdentity, NameAndTail)
{
    KelvarisLumAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Kelvaris-LUM"));
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.35);
}
