#include "PluginEditor.h"

#include "../standalone/GuiConfigSelfTest.h"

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

bool KelvarisLumAudioProcessorEditor::runSmokeTest (juce::String& error)
{
    juce::String selfTestError;

    if (! runGuiConfigSelfTest (selfTestError))
    {
        error = "GUI config smoke test failed: " + selfTestError;
        return false;
    }

    if (processorRef.parameters.getParameter ("mix") == nullptr
        || processorRef.parameters.getParameter ("globalGainDb") == nullptr)
    {
        error = "mix/output parameters missing";
        return false;
    }

    const auto index = processorRef.addNode (440.0f, 0.0f);

    if (index < 0 || processorRef.countActiveNodes() <= 0)
    {
        error = "could not add smoke-test node";
        return false;
    }

    processorRef.setNode (index, 880.0f, 6.0f);
    processorRef.removeNode (index);
    return true;
}
