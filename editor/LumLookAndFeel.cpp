/*
 * Styles the editor's framework controls from the GUI description: refreshColours copies named
 * colours onto slider, combo box and popup menu colour ids, while button backgrounds and texts are
 * drawn directly from the button style and fonts. The config is held by reference, so its colours
 * and styles are read again at each draw and at each refreshColours call.
 */
#include "LumLookAndFeel.h"

KelvarisLumAudioProcessorEditor::LumLookAndFeel::LumLookAndFeel (const KelvarisLum::GuiConfig& guiConfig)
    : config (guiConfig)
{
    // Called here so the colour ids are set before any component draws with this look.
    refreshColours();
}

KelvarisLumAudioProcessorEditor::LumLookAndFeel::~LumLookAndFeel() = default;

void KelvarisLumAudioProcessorEditor::LumLookAndFeel::refreshColours()
{
    setColour (juce::Slider::thumbColourId, config.colour ("mint"));
    setColour (juce::Slider::rotarySliderFillColourId, config.colour ("mint"));
    setColour (juce::Slider::rotarySliderOutlineColourId, config.colour ("border"));
    setColour (juce::Slider::textBoxTextColourId, config.colour ("stroke"));
    setColour (juce::Slider::textBoxBackgroundColourId, config.colour ("panelStrong"));
    setColour (juce::Slider::textBoxOutlineColourId, config.colour ("border"));
    setColour (juce::ComboBox::backgroundColourId, config.colour ("panelStrong"));
    setColour (juce::ComboBox::textColourId, config.colour ("stroke"));
    setColour (juce::ComboBox::outlineColourId, config.colour ("border"));
    setColour (juce::PopupMenu::backgroundColourId, config.colour ("panel"));
    setColour (juce::PopupMenu::textColourId, config.colour ("stroke"));
}

void KelvarisLumAudioProcessorEditor::LumLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                           const juce::Colour& backgroundColour,
                                                                           bool shouldDrawButtonAsHighlighted,
                                                                           bool shouldDrawButtonAsDown)
{
    const auto& style = config.buttonStyle;
    // Inset half a pixel so the outline falls on pixel centres; sizes are clamped at zero for tiny
    // buttons.
    const juce::Rectangle<float> shape (0.5f, 0.5f,
                                        std::max (0.0f, (float) button.getWidth() - 1.0f),
                                        std::max (0.0f, (float) button.getHeight() - 1.0f));

    // Pressed or toggled on counts as active and wins over hover; the border has only active and
    // off alphas, so hover changes the fill alone.
    const auto active = shouldDrawButtonAsDown || button.getToggleState();
    const auto fillAlpha = active ? style.activeAlpha
                                  : (shouldDrawButtonAsHighlighted ? style.hoverAlpha : style.offAlpha);
    const auto borderAlpha = active ? style.activeBorderAlpha : style.offBorderAlpha;

    g.setColour (backgroundColour.withAlpha (fillAlpha));
    g.fillRoundedRectangle (shape, style.radius);

    g.setColour (backgroundColour.withAlpha (borderAlpha));
    g.drawRoundedRectangle (shape, style.radius, style.borderWidth);
}

void KelvarisLumAudioProcessorEditor::LumLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                                     bool, bool)
{
    const auto& style = config.buttonStyle;

    // The highlight and down flags are ignored: only the toggle state picks the text colour.
    g.setColour (button.getToggleState() ? config.colour ("stroke") : config.colour ("muted").brighter (0.25f));
    g.setFont (config.buttonTextFont.toFontOptions());

    const juce::Rectangle<int> area (style.textPaddingX, style.textPaddingY,
                                     std::max (0, button.getWidth() - 2 * style.textPaddingX),
                                     std::max (0, button.getHeight() - 2 * style.textPaddingY));

    // Nothing is drawn when the padding leaves no room, and the text is kept to one line.
    if (! area.isEmpty())
        g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1);
}
