#pragma once

#include "PluginEditor.h"

#include "gui/GuiConfig.h"

/** The editor's look-and-feel: the framework's V4 look with the description's theme colours,
    and text buttons drawn as tinted rounded bodies whose strength follows the button's state. */
class KelvarisLumAudioProcessorEditor::LumLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit LumLookAndFeel (const KelvarisLum::GuiConfig& guiConfig);
    ~LumLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Writes the theme colours into the colour ids of sliders, combo boxes and popup menus. */
    void refreshColours();

private:
    const KelvarisLum::GuiConfig& config;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumLookAndFeel)
};
