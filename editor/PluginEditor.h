#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "../processor/PluginProcessor.h"

/** The plug-in window. */
class KelvarisLumAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KelvarisLumAudioProcessorEditor (KelvarisLumAudioProcessor& owner);
    ~KelvarisLumAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    /** The editor's self-check for the standalone smoke test; on failure the error text is
        replaced by the first failure's message. */
    bool runSmokeTest (juce::String& error);

    // The editor's own components, each in a file of its own.
    class SpectrumComponent;
    class LabeledKnob;
    class LumLookAndFeel;

private:
    KelvarisLumAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvarisLumAudioProcessorEditor)
};
