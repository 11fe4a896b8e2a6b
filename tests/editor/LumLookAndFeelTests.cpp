/*
 * Checks the look-and-feel against the built-in description. Each listed framework colour id must
 * take its theme colour and follow a refresh, and a button's fill and outline must use the alphas
 * the button style gives for its state. Button text is checked for colour and for the room its
 * horizontal padding leaves. Shapes are rendered into images over a known background and compared
 * with computed blends within a few levels of tolerance.
 */
#include "EditorTestSupport.h"

#include "editor/LumLookAndFeel.h"
#include "support/NamedCases.h"

namespace
{
using LookAndFeel = KelvarisLumAudioProcessorEditor::LumLookAndFeel;
using EditorTestSupport::blend;
using EditorTestSupport::coloursNear;
using EditorTestSupport::describe;

// Every button background test draws this opaque background and accent, so the expected pixel
// colours can be computed with blend.
const juce::Colour background (11, 13, 20);
const juce::Colour accent (214, 76, 76);

//============================================================================== colour ids
struct ColourIdCase
{
    const char* name;
    int colourId;
    const char* themeColour;
};

void PrintTo (const ColourIdCase& c, std::ostream* os) { *os << c.name; }

class LookAndFeelColours : public ::testing::TestWithParam<ColourIdCase> {};

TEST_P (LookAndFeelColours, TakeThemeColourAndFollowRefresh)
{
    const auto& c = GetParam();
    auto config = EditorTestSupport::makeConfig();
    LookAndFeel lookAndFeel (config);

    EXPECT_EQ (lookAndFeel.findColour (c.colourId), config.colour (c.themeColour));

    // The description is read again at every refresh, not remembered.
    config.colours[c.themeColour] = juce::Colour (1, 2, 3);
    lookAndFeel.refreshColours();
    EXPECT_EQ (lookAndFeel.findColour (c.colourId), juce::Colour (1, 2, 3));

    // A name the theme lacks falls back to the description's fallback colour.
    config.colours.erase (c.themeColour);
    lookAndFeel.refreshColours();
    EXPECT_EQ (lookAndFeel.findColour (c.colourId), juce::Colour (245, 247, 251));
}

// Each framework colour id is paired with the theme colour name it must take, and several ids
// share border, stroke or panelStrong.
INSTANTIATE_TEST_SUITE_P (Table, LookAndFeelColours, ::testing::Values (
    ColourIdCase { "slider_thumb", juce::Slider::thumbColourId, "mint" },
    ColourIdCase { "rotary_fill", juce::Slider::rotarySliderFillColourId, "mint" },
    ColourIdCase { "rotary_outline", juce::Slider::rotarySliderOutlineColourId, "border" },
    ColourIdCase { "slider_text", juce::Slider::textBoxTextColourId, "stroke" },
    ColourIdCase { "slider_text_background", juce::Slider::textBoxBackgroundColourId, "panelStrong" },
    ColourIdCase { "slider_text_outline", juce::Slider::textBoxOutlineColourId, "border" },
    ColourIdCase { "combo_background", juce::ComboBox::backgroundColourId, "panelStrong" },
    ColourIdCase { "combo_text", juce::ComboBox::textColourId, "stroke" },
    ColourIdCase { "combo_outline", juce::ComboBox::outlineColourId, "border" },
    ColourIdCase { "popup_background", juce::PopupMenu::backgroundColourId, "panel" },
    ColourIdCase { "popup_text", juce::PopupMenu::textColourId, "stroke" }),
    KelvarisLumTesting::NamedCase());

//============================================================================== button background
struct ButtonStateCase
{
    // The member pointers pick which two button-style alphas a row expects, so each state is
    // checked against the description's values rather than fixed numbers.
    const char* name;
    bool toggledOn, highlighted, down, enabled;
    float KelvarisLum::GuiConfig::ButtonStyle::*fillAlpha;
    float KelvarisLum::GuiConfig::ButtonStyle::*borderAlpha;
};

void PrintTo (const ButtonStateCase& c, std::ostream* os) { *os << c.name; }

class ButtonBackground : public ::testing::TestWithParam<ButtonStateCase> {};

TEST_P (ButtonBackground, FillAndBorderAlphasFollowState)
{
    const auto& c = GetParam();
    const auto config = EditorTestSupport::makeConfig();
    LookAndFeel lookAndFeel (config);

    juce::TextButton button ("Bypass");
    button.setBounds (0, 0, 80, 30);
    button.setToggleState (c.toggledOn, juce::dontSendNotification);
    button.setEnabled (c.enabled);

    juce::Image image (juce::Image::RGB, 80, 30, true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        lookAndFeel.drawButtonBackground (g, button, accent, c.highlighted, c.down);
    }

    const auto fillAlpha = config.buttonStyle.*(c.fillAlpha);
    const auto borderAlpha = config.buttonStyle.*(c.borderAlpha);

    // Only the fill covers the centre pixel, so it should be the accent at the fill alpha over the
    // background.
    const auto body = image.getPixelAt (40, 15);
    const auto expectedBody = blend (background, accent, fillAlpha);
    EXPECT_TRUE (coloursNear (body, expectedBody, 2)) << describe (body) << " vs " << describe (expectedBody);

    // The outline runs along pixel column 0, over the half-covered edge of the fill.
    const auto edge = image.getPixelAt (0, 15);
    // The edge pixel stacks two partly covered layers, and its tolerance is 4 against the body's
    // 2.
    const auto expectedEdge = blend (blend (background, accent, fillAlpha * 0.5f), accent, borderAlpha);
    EXPECT_TRUE (coloursNear (edge, expectedEdge, 4)) << describe (edge) << " vs " << describe (expectedEdge);
}

using Style = KelvarisLum::GuiConfig::ButtonStyle;

// Hovering changes only the fill alpha. Pressing, or being toggled on without the mouse, uses both
// active alphas. A disabled button that is toggled on keeps them, so disabling does not dim the
// background.
INSTANTIATE_TEST_SUITE_P (Table, ButtonBackground, ::testing::Values (
    ButtonStateCase { "off", false, false, false, true, &Style::offAlpha, &Style::offBorderAlpha },
    ButtonStateCase { "hover_changes_fill_only", false, true, false, true, &Style::hoverAlpha, &Style::offBorderAlpha },
    ButtonStateCase { "pressed_is_active", false, true, true, true, &Style::activeAlpha, &Style::activeBorderAlpha },
    ButtonStateCase { "toggled_on_is_active_without_mouse", true, false, false, true, &Style::activeAlpha, &Style::activeBorderAlpha },
    ButtonStateCase { "disabled_toggled_on_is_not_dimmed", true, false, false, false, &Style::activeAlpha, &Style::activeBorderAlpha }),
    KelvarisLumTesting::NamedCase());

//============================================================================== button text
struct ButtonTextImage
{
    // brightest starts at the black fill and stays black when nothing brighter is drawn, which the
    // padding test relies on.
    juce::Image image;
    juce::Colour brightest;
};

// Draws only the text of a button, neither highlighted nor down, on black, then scans every pixel
// for the brightest. width sets the button's width and so the room left for text.
ButtonTextImage drawButtonText (const KelvarisLum::GuiConfig& config, bool toggledOn, bool enabled, int width = 120)
{
    LookAndFeel lookAndFeel (config);
    juce::TextButton button ("MMMM");
    button.setBounds (0, 0, width, 40);
    button.setToggleState (toggledOn, juce::dontSendNotification);
    button.setEnabled (enabled);

    ButtonTextImage result { juce::Image (juce::Image::RGB, width, 40, true), juce::Colours::black };
    {
        juce::Graphics g (result.image);
        g.fillAll (juce::Colours::black);
        lookAndFeel.drawButtonText (g, button, false, false);
    }

    for (int y = 0; y < result.image.getHeight(); ++y)
        for (int x = 0; x < result.image.getWidth(); ++x)
            if (result.image.getPixelAt (x, y).getBrightness() > result.brightest.getBrightness())
                result.brightest = result.image.getPixelAt (x, y);

    return result;
}

KelvarisLum::GuiConfig bigTextConfig()
{
    // A large bold caption so that whole pixels lie inside the glyphs' stems.
    auto config = EditorTestSupport::makeConfig();
    config.buttonTextFont = { 28.0f, true };
    return config;
}

TEST (ButtonText, ToggledOnIsStroke)
{
    const auto drawn = drawButtonText (bigTextConfig(), true, true);
    EXPECT_TRUE (coloursNear (drawn.brightest, juce::Colour (245, 247, 251), 3)) << describe (drawn.brightest);
}

TEST (ButtonText, OffIsBrightenedMutedEvenWhenDisabled)
{
    // Muted (140, 146, 164) brightened by 0.25.
    const juce::Colour expected (163, 167, 182);

    for (const auto enabled : { true, false })
    {
        const auto drawn = drawButtonText (bigTextConfig(), false, enabled);
        EXPECT_TRUE (coloursNear (drawn.brightest, expected, 3)) << describe (drawn.brightest) << " enabled " << enabled;
    }
}

// A padding of 60 on a 120 px button leaves nothing drawn, so the brightest pixel stays black.
// With 6 the caption appears, which shows the black result comes from the padding and not from a
// draw that did nothing.
TEST (ButtonText, PaddingOfHalfTheWidthLeavesNoText)
{
    auto config = bigTextConfig();
    config.buttonStyle.textPaddingX = 60;
    EXPECT_EQ (drawButtonText (config, true, true).brightest, juce::Colours::black);

    config.buttonStyle.textPaddingX = 6;
    EXPECT_NE (drawButtonText (config, true, true).brightest, juce::Colours::black);
}
} // namespace
