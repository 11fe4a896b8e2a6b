#include "PluginProcessor.h"

void KelvarisLumAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
    // Built by the saved-state change.
}

void KelvarisLumAudioProcessor::setStateInformation (const void*, int)
{
}
