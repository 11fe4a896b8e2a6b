#pragma once

#include "PluginEditor.h"

#include "gui/GuiConfig.h"

/** The editor's rotary control: the framework slider's value, range and dragging, drawn as a
    caption, a dial with track and value arcs, a pointer and a value text, all styled from the
    GUI description. */
class KelvarisLumAudioProcessorEditor::LabeledKnob : public juce::Slider
{
public:
    /** Where everything goes for the knob's current bounds and value. */
    struct Geometry
    {
        juce::String captionPosition, valuePosition;
        bool captionInside = false, valueInside = false;
        juce::Rectangle<int> captionArea, valueArea;   // inside texts share the inset dial square
        juce::Rectangle<int> remainingArea;            // what the text strips left for the dial
        juce::Rectangle<float> dial;
        juce::Point<float> centre;
        float radius = 0.0f;
        float startAngle = 0.0f, endAngle = 0.0f, valueAngle = 0.0f;
        juce::Point<float> pointerEnd;
    };

    LabeledKnob (const juce::String& label, const juce::String& accentName, const KelvarisLum::GuiConfig& guiConfig);
    ~LabeledKnob() override;

    void paint (juce::Graphics& g) override;

    /** Cuts a text strip for a normalised position off the area; empty when none is due. */
    juce::Rectangle<int> reserveTextArea (juce::Rectangle<int>& area, const juce::String& position, int size) const;

    /** Reads the slider's proportion, which the framework offers only non-const. */
    Geometry computeGeometry();

    /** The value text for a value and a unit suffix (" st", " dB", " ct", " %" or other). */
    static juce::String formatValueText (double value, const juce::String& suffix);

    /** Trimmed and lower-cased, with the synonyms folded: one of "top", "bottom", "left",
        "right", "inside", "hidden", "none", "off" for every word the description admits. */
    static juce::String normalisePosition (const juce::String& word);

    juce::String labelText;
    juce::String valueSuffix;
    juce::String accentColourName;

private:
    const KelvarisLum::GuiConfig& config;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
};
