/*
 * Table-driven checks of the knob's value text and of the layout it computes. Each geometry case
 * gives a style, a size and the caption, value and dial rectangles expected, and compares them
 * with what computeGeometry returns. One worked example traces the angles, radius and pointer tip
 * through a single layout. Another checks that a skewed range moves the pointer by proportion
 * rather than by value, and the last checks the slider style the constructor sets.
 */
#include "EditorTestSupport.h"

#include "editor/LabeledKnob.h"
#include "support/NamedCases.h"

namespace
{
using Knob = KelvarisLumAudioProcessorEditor::LabeledKnob;

//============================================================================== value text
struct ValueTextCase
{
    const char* name;
    double value;
    const char* suffix;
    const char* expected;
};

void PrintTo (const ValueTextCase& c, std::ostream* os) { *os << c.name; }

class KnobValueText : public ::testing::TestWithParam<ValueTextCase> {};

TEST_P (KnobValueText, FollowsSuffix)
{
    const auto& c = GetParam();
    EXPECT_EQ (Knob::formatValueText (c.value, c.suffix), juce::String (c.expected));
}

// Semitones, decibels and cents carry a sign, with two decimals below a magnitude of ten and one
// from ten up (9.99 gives +9.99, 10 gives +10.0, -3.5 gives -3.50). A percent is a fraction times
// a hundred with no decimals, so 0.125 gives 12 because the half rounds to even. Any other suffix,
// or one without its leading space, gives the bare number with two decimals and no sign.
INSTANTIATE_TEST_SUITE_P (Table, KnobValueText, ::testing::Values (
    ValueTextCase { "semitones_two_decimals_below_ten", 9.99, " st", "+9.99 st" },
    ValueTextCase { "semitones_one_decimal_from_ten", 10.0, " st", "+10.0 st" },
    ValueTextCase { "semitones_negative_large", -48.0, " st", "-48.0 st" },
    ValueTextCase { "decibels_positive", 12.0, " dB", "+12.0 dB" },
    ValueTextCase { "decibels_negative", -3.5, " dB", "-3.50 dB" },
    ValueTextCase { "cents_zero_is_positive", 0.0, " ct", "+0.00 ct" },
    ValueTextCase { "cents_negative_below_ten", -9.5, " ct", "-9.50 ct" },
    ValueTextCase { "percent", 0.55, " %", "55 %" },
    ValueTextCase { "percent_full", 1.0, " %", "100 %" },
    ValueTextCase { "percent_zero", 0.0, " %", "0 %" },
    ValueTextCase { "percent_half_goes_to_even", 0.125, " %", "12 %" },
    ValueTextCase { "unknown_suffix_is_bare", 0.5, " Hz", "0.50" },
    ValueTextCase { "empty_suffix_is_bare", 0.55, "", "0.55" },
    ValueTextCase { "suffix_without_space_is_bare", 3.0, "dB", "3.00" }),
    KelvarisLumTesting::NamedCase());

//============================================================================== geometry
struct KnobStyleOverrides
{
    // The test copies every field onto the configuration's knob style, so each row sets all seven,
    // and the helpers below change only one or two of these values.
    const char* labelPosition = "left";
    const char* valuePosition = "right";
    int labelHeight = 15;
    int valueHeight = 15;
    int sideTextWidth = 58;
    int textGap = 2;
    bool showValue = true;
};

// Rectangles are compared exactly, and an empty one means that strip takes no space. The two
// position strings are the words the geometry reports after reading the style, as the synonym and
// mixed-case rows show.
struct GeometryCase
{
    const char* name;
    KnobStyleOverrides style;
    int width, height;
    juce::Rectangle<int> caption, value;
    juce::Rectangle<float> dial;
    const char* captionPosition;
    const char* valuePosition;
};

void PrintTo (const GeometryCase& c, std::ostream* os) { *os << c.name; }

KnobStyleOverrides style (const char* label, const char* value)
{
    KnobStyleOverrides s;
    s.labelPosition = label;
    s.valuePosition = value;
    return s;
}

KnobStyleOverrides withSideWidth (int width)
{
    KnobStyleOverrides s;
    s.sideTextWidth = width;
    return s;
}

KnobStyleOverrides withoutGap()
{
    KnobStyleOverrides s;
    s.textGap = 0;
    return s;
}

KnobStyleOverrides withoutValue()
{
    KnobStyleOverrides s;
    s.showValue = false;
    return s;
}

KnobStyleOverrides withoutCaptionHeight()
{
    KnobStyleOverrides s;
    s.labelHeight = 0;
    return s;
}

// The value strip is one pixel shorter than the caption, which leaves the dial one pixel taller
// than in the above-and-below row.
KnobStyleOverrides topBottom()
{
    KnobStyleOverrides s = style ("top", "bottom");
    s.valueHeight = 14;
    return s;
}

class KnobGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P (KnobGeometry, PlacesTextStripsAndDial)
{
    const auto& c = GetParam();
    auto config = EditorTestSupport::makeConfig();
    auto& knobStyle = config.knobStyle;
    knobStyle.labelPosition = c.style.labelPosition;
    knobStyle.valuePosition = c.style.valuePosition;
    knobStyle.labelHeight = c.style.labelHeight;
    knobStyle.valueHeight = c.style.valueHeight;
    knobStyle.sideTextWidth = c.style.sideTextWidth;
    knobStyle.textGap = c.style.textGap;
    knobStyle.showValue = c.style.showValue;

    Knob knob ("Freq", "blue", config);
    knob.setBounds (0, 0, c.width, c.height);
    const auto geometry = knob.computeGeometry();

    EXPECT_EQ (geometry.captionPosition, juce::String (c.captionPosition));
    EXPECT_EQ (geometry.valuePosition, juce::String (c.valuePosition));
    EXPECT_EQ (geometry.captionArea, c.caption);
    EXPECT_EQ (geometry.valueArea, c.value);
    EXPECT_EQ (geometry.dial, c.dial);
}

// In the first row the side strips are 0 to 58 and 162 to 220, and the 2 px gaps leave 60 to 160,
// centred on x 110 and y 37. The 64 px dial, 10 less than the height, therefore starts at 78, 5.
// With no value strip the middle runs 60 to 220 (centre 140), and with no caption height it runs 0
// to 160 (centre 80). Above and below, the middle spans y 17 to 57, giving a 30 px dial at y 22.
INSTANTIATE_TEST_SUITE_P (Table, KnobGeometry, ::testing::Values (
    GeometryCase { "side_texts_220_by_74", {}, 220, 74,
                   { 0, 0, 58, 74 }, { 162, 0, 58, 74 }, { 78.0f, 5.0f, 64.0f, 64.0f }, "left", "right" },
    GeometryCase { "top_and_bottom", topBottom(), 220, 74,
                   { 0, 0, 220, 15 }, { 0, 60, 220, 14 }, { 94.5f, 22.0f, 31.0f, 31.0f }, "top", "bottom" },
    GeometryCase { "synonyms_above_below", style ("above", "below"), 220, 74,
                   { 0, 0, 220, 15 }, { 0, 59, 220, 15 }, { 95.0f, 22.0f, 30.0f, 30.0f }, "top", "bottom" },
    GeometryCase { "hidden_value_frees_space", withoutValue(), 220, 74,
                   { 0, 0, 58, 74 }, {}, { 108.0f, 5.0f, 64.0f, 64.0f }, "left", "right" },
    GeometryCase { "caption_as_wide_as_knob", withSideWidth (300), 220, 74,
                   { 0, 0, 220, 74 }, {}, { 225.0f, 37.0f, 0.0f, 0.0f }, "left", "right" },
    GeometryCase { "no_gap", withoutGap(), 220, 74,
                   { 0, 0, 58, 74 }, { 162, 0, 58, 74 }, { 78.0f, 5.0f, 64.0f, 64.0f }, "left", "right" },
    GeometryCase { "zero_caption_height_reserves_nothing", withoutCaptionHeight(), 220, 74,
                   {}, { 162, 0, 58, 74 }, { 48.0f, 5.0f, 64.0f, 64.0f }, "left", "right" },
    GeometryCase { "mixed_case_centre_is_inside", style ("Centre ", "inside"), 100, 80,
                   { 17, 7, 66, 66 }, { 17, 7, 66, 66 }, { 15.0f, 5.0f, 70.0f, 70.0f }, "inside", "inside" },
    GeometryCase { "empty_word_is_hidden", style ("", "off"), 100, 80,
                   {}, {}, { 15.0f, 5.0f, 70.0f, 70.0f }, "hidden", "off" }),
    KelvarisLumTesting::NamedCase());

// The radius 24.32 is 0.76 of 32. The sweep runs from 1.25 pi to 2.75 pi, so a value at half the
// range lands on 2 pi, and the pointer tip sits 0.82 of the radius above the centre.
TEST (KnobGeometry, WorkedExampleAnglesRadiusAndPointer)
{
    auto config = EditorTestSupport::makeConfig();
    config.knobStyle.labelPosition = "left";
    config.knobStyle.valuePosition = "right";
    config.knobStyle.valueHeight = 15;

    Knob knob ("Freq", "blue", config);
    knob.setBounds (0, 0, 220, 74);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);

    const auto geometry = knob.computeGeometry();
    const auto pi = juce::MathConstants<float>::pi;

    EXPECT_FLOAT_EQ (geometry.centre.x, 110.0f);
    EXPECT_FLOAT_EQ (geometry.centre.y, 37.0f);
    EXPECT_FLOAT_EQ (geometry.radius, 24.32f);
    EXPECT_FLOAT_EQ (geometry.startAngle, 1.25f * pi);
    EXPECT_FLOAT_EQ (geometry.endAngle, 2.75f * pi);

    // Half way round the dial is straight up.
    EXPECT_FLOAT_EQ (geometry.valueAngle, 2.0f * pi);
    EXPECT_NEAR (geometry.pointerEnd.x, 110.0f, 1.0e-4f);
    EXPECT_NEAR (geometry.pointerEnd.y, 37.0f - 24.32f * 0.82f, 1.0e-4f);
}

// With skew 0.5 on 0 to 100, the proportion of 25 is (25/100)^0.5 = 0.5, so the pointer is half
// way round at a quarter of the range. The two range ends land exactly on the start and end
// angles.
TEST (KnobGeometry, ValueAngleFollowsSkewedProportionAndStaysOnTheTrack)
{
    auto config = EditorTestSupport::makeConfig();
    Knob knob ("Mix", "cyan", config);
    knob.setBounds (0, 0, 100, 100);
    knob.setNormalisableRange ({ 0.0, 100.0, 0.0, 0.5 });

    knob.setValue (25.0, juce::dontSendNotification);
    const auto geometry = knob.computeGeometry();
    const auto q = (float) knob.valueToProportionOfLength (25.0);
    EXPECT_NEAR (q, 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ (geometry.valueAngle, geometry.startAngle + (geometry.endAngle - geometry.startAngle) * q);

    knob.setValue (0.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (knob.computeGeometry().valueAngle, geometry.startAngle);

    knob.setValue (100.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (knob.computeGeometry().valueAngle, geometry.endAngle);
}

// The slider's own text box is off and no suffix is set, so the only value text is what the knob
// lays out itself.
TEST (KnobConstruction, IsARotaryDragWithoutTextBox)
{
    auto config = EditorTestSupport::makeConfig();
    Knob knob ("Res", "red", config);

    EXPECT_EQ (knob.labelText, juce::String ("Res"));
    EXPECT_EQ (knob.accentColourName, juce::String ("red"));
    EXPECT_TRUE (knob.valueSuffix.isEmpty());
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
}
} // namespace
