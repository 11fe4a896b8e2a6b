#include "PluginEditor.h"

KelvarisLumAudioProcessorEditor::KelvarisLumAudioProcessorEditor (KelvarisLumAudioProcessor& owner)
    : AudioProcessorEditor (owner), processorRef (owner)
{
    processorRef.analysisEnabled.store (true);
    setSize (1180, 740);
}

KelvarisLumAudioProcessorEditor::~KelvarisLumAudioProcessorEditor()
{
    processorRef.analysisEnabled.store (false);
}

void KelvarisLumAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (11, 13, 20));
}
