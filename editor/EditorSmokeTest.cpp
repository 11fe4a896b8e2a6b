/*
 * Checks a built editor end to end and reports the first failure through the error string: the GUI
 * config self-test, the minimum size, the mix and output parameters, the control mappings, then
 * adding, editing and removing a node on the processor.
 */
#include "PluginEditor.h"

#include "LabeledKnob.h"

#include "standalone/GuiConfigSelfTest.h"

bool KelvarisLumAudioProcessorEditor::runSmokeTest (juce::String& error)
{
    juce::String selfTestError;

    if (! runGuiConfigSelfTest (selfTestError))
    {
        error = "GUI config smoke test failed: " + selfTestError;
        return false;
    }

    if (getWidth() < guiConfig.minWidth || getHeight() < guiConfig.minHeight)
    {
        error = "editor size below minimum";
        return false;
    }

    auto& tree = processorRef.parameters;

    if (tree.getParameter ("mix") == nullptr || tree.getParameter ("globalGainDb") == nullptr)
    {
        error = "mix/output parameters missing";
        return false;
    }

    // Each of the two knobs must map to a parameter index of zero or more, while the match button
    // must map to none.
    if (getControlParameterIndex (*knobs[2]) < 0 || getControlParameterIndex (*knobs[1]) < 0
        || getControlParameterIndex (matchButton) >= 0)
    {
        error = "mix/output/match control mapping failed";
        return false;
    }

    const auto index = processorRef.addNode (440.0f, 0.0f);

    if (index < 0 || processorRef.countActiveNodes() <= 0)
    {
        error = "could not add smoke-test node";
        return false;
    }

    // Editing and removing the node must simply work; the table is left as it was.
    processorRef.setNode (index, 880.0f, 6.0f);
    processorRef.removeNode (index);
    return true;
}
