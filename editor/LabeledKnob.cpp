/*
 * Draws the editor's rotary slider from the knob style of the GUI description. computeGeometry
 * normalises the caption and value positions, cuts text strips off the bounds, centres the largest
 * padded square in what remains as the dial, and derives arc angles and the pointer end from the
 * slider's current proportion. paint recomputes this geometry on every call, so size and value
 * changes need no cached state, and draws the caption, dial, arcs, pointer and value text in
 * layers.
 */
#include "LabeledKnob.h"

#include <cmath>

namespace
{
// Style angles are given in multiples of pi; this float constant turns them into radians.
constexpr float singlePi = 3.1415927f;

// Any of these words hides a text; normalisePosition also turns an empty word into hidden.
bool isHiddenPosition (const juce::String& position)
{
    return position == "hidden" || position == "none" || position == "off";
}

// Side, top and bottom strips align their text toward the dial; inside and unknown positions
// centre it.
juce::Justification justificationFor (const juce::String& position)
{
    if (position == "left")   return juce::Justification::centredRight;   // text against the dial
    if (position == "right")  return juce::Justification::centredLeft;
    if (position == "top")    return juce::Justification::centredBottom;
    if (position == "bottom") return juce::Justification::centredTop;
    return juce::Justification::centred;
}

// A zero or negative radius yields an empty path, so stroking it draws nothing.
juce::Path arcPath (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
{
    juce::Path path;

    if (radius > 0.0f)
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);

    return path;
}
} // namespace

KelvarisLumAudioProcessorEditor::LabeledKnob::LabeledKnob (const juce::String& label,
                                                           const juce::String& accentName,
                                                           const KelvarisLum::GuiConfig& guiConfig)
    : labelText (label), accentColourName (accentName), config (guiConfig)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

KelvarisLumAudioProcessorEditor::LabeledKnob::~LabeledKnob() = default;

// For example " Above " becomes "top" and "Center" becomes "inside"; unknown words pass through
// lower-cased, and reserveTextArea then cuts them from the top.
juce::String KelvarisLumAudioProcessorEditor::LabeledKnob::normalisePosition (const juce::String& word)
{
    const auto position = word.trim().toLowerCase();

    if (position.isEmpty())                           return "hidden";
    if (position == "above")                          return "top";
    if (position == "below")                          return "bottom";
    if (position == "centre" || position == "center") return "inside";
    return position;
}

juce::String KelvarisLumAudioProcessorEditor::LabeledKnob::formatValueText (double value, const juce::String& suffix)
{
    // Signed units get an explicit plus and two decimals below ten, one from ten up: 3.456 dB
    // gives "+3.46 dB", -12.34 dB gives "-12.3 dB".
    if (suffix == " st" || suffix == " dB" || suffix == " ct")
        return juce::String (value >= 0.0 ? "+" : "") + juce::String (value, std::abs (value) < 10.0 ? 2 : 1) + suffix;

    // Percent values are fractions: 0.456 gives "46 %".
    if (suffix == " %")
        return juce::String (juce::roundToInt (value * 100.0)) + suffix;

    return juce::String (value, 2);
}

juce::Rectangle<int> KelvarisLumAudioProcessorEditor::LabeledKnob::reserveTextArea (juce::Rectangle<int>& area,
                                                                                   const juce::String& position,
                                                                                   int size) const
{
    // Inside and hidden texts take no strip; inside areas are set from the dial later in
    // computeGeometry.
    if (isHiddenPosition (position) || position == "inside" || size <= 0
        || area.getWidth() <= 0 || area.getHeight() <= 0)
        return {};

    // Left and right strips use the style's side width, at least one pixel, and ignore size; top
    // and bottom strips use size.
    const auto side = std::max (1, config.knobStyle.sideTextWidth);
    const auto gap = config.knobStyle.textGap;

    if (position == "left" || position == "right")
    {
        const auto strip = position == "left" ? area.removeFromLeft (std::min (area.getWidth(), side))
                                              : area.removeFromRight (std::min (area.getWidth(), side));

        if (gap > 0 && area.getWidth() > 0)
        {
            if (position == "left")
                area.removeFromLeft (std::min (gap, area.getWidth()));
            else
                area.removeFromRight (std::min (gap, area.getWidth()));
        }

        return strip;
    }

    // For example an 80 by 100 area with a bottom strip of 14 and a gap of 4 returns an 80 by 14
    // strip and leaves 80 by 82 for the dial.
    const auto strip = position == "bottom" ? area.removeFromBottom (std::min (size, area.getHeight()))
                                            : area.removeFromTop (std::min (size, area.getHeight()));

    if (gap > 0 && area.getHeight() > 0)
    {
        if (position == "bottom")
            area.removeFromBottom (std::min (gap, area.getHeight()));
        else
            area.removeFromTop (std::min (gap, area.getHeight()));
    }

    return strip;
}

KelvarisLumAudioProcessorEditor::LabeledKnob::Geometry KelvarisLumAudioProcessorEditor::LabeledKnob::computeGeometry()
{
    const auto& style = config.knobStyle;
    Geometry geometry;

    auto area = juce::Rectangle<int> (0, 0, std::max (0, getWidth()), std::max (0, getHeight()));

    geometry.captionPosition = normalisePosition (style.labelPosition);
    geometry.valuePosition = normalisePosition (style.valuePosition);
    geometry.captionInside = geometry.captionPosition == "inside";

    // The caption is cut first, so when both texts sit on one side the caption lies outermost.
    geometry.captionArea = reserveTextArea (area, geometry.captionPosition, style.labelHeight);

    if (style.showValue)
    {
        geometry.valueArea = reserveTextArea (area, geometry.valuePosition, style.valueHeight);
        geometry.valueInside = geometry.valuePosition == "inside";
    }

    geometry.remainingArea = area;

    const auto padding = style.dialPadding;
    const auto innerWidth = std::max (0, area.getWidth() - 2 * padding);
    const auto innerHeight = std::max (0, area.getHeight() - 2 * padding);
    // The dial is the largest square inside the padding, centred: 80 by 82 with padding 4 gives 72
    // by 74 inside, a 72 square at (4, 5).
    const auto size = (float) std::min (innerWidth, innerHeight);

    geometry.dial = { (float) (area.getX() + padding) + (float) innerWidth / 2.0f - size / 2.0f,
                      (float) (area.getY() + padding) + (float) innerHeight / 2.0f - size / 2.0f,
                      size,
                      size };
    geometry.centre = geometry.dial.getCentre();

    if (geometry.captionInside || geometry.valueInside)
    {
        const auto gap = style.textGap;
        // Inside texts share the dial's square, rounded to whole pixels and inset by the text gap
        // on every side.
        const juce::Rectangle<int> rounded (juce::roundToInt (geometry.dial.getX()), juce::roundToInt (geometry.dial.getY()),
                                            juce::roundToInt (geometry.dial.getWidth()), juce::roundToInt (geometry.dial.getHeight()));
        const juce::Rectangle<int> inset (rounded.getX() + gap, rounded.getY() + gap,
                                          std::max (0, rounded.getWidth() - 2 * gap),
                                          std::max (0, rounded.getHeight() - 2 * gap));

        if (geometry.captionInside)
            geometry.captionArea = inset;

        if (geometry.valueInside)
            geometry.valueArea = inset;
    }

    // The radius is size times the scale, so a scale of 0.5 puts the arc on the dial's edge.
    geometry.radius = size * style.radiusScale;
    geometry.startAngle = style.startAnglePi * singlePi;
    geometry.endAngle = style.endAnglePi * singlePi;

    // The proportion is clamped to 0..1 and mapped linearly: start -0.75 pi, end 0.75 pi and
    // proportion 0.5 give angle 0.
    const auto proportion = juce::jlimit (0.0f, 1.0f, (float) valueToProportionOfLength (getValue()));
    geometry.valueAngle = geometry.startAngle + (geometry.endAngle - geometry.startAngle) * proportion;

    const auto pointerLength = geometry.radius * style.pointerScale;
    // Angles run clockwise from twelve o'clock, as addCentredArc takes them: angle 0 points the
    // pointer straight up, since screen y grows downward.
    geometry.pointerEnd = { geometry.centre.x + pointerLength * std::sin (geometry.valueAngle),
                            geometry.centre.y - pointerLength * std::cos (geometry.valueAngle) };
    return geometry;
}

void KelvarisLumAudioProcessorEditor::LabeledKnob::paint (juce::Graphics& g)
{
    const auto& style = config.knobStyle;
    const auto geometry = computeGeometry();

    // The outside caption is drawn first; an inside caption waits until after the pointer so it
    // lies on top.
    if (! geometry.captionArea.isEmpty() && ! isHiddenPosition (geometry.captionPosition) && ! geometry.captionInside)
    {
        g.setColour (config.colour ("stroke"));
        g.setFont (config.knobLabelFont.toFontOptions());
        g.drawText (labelText, geometry.captionArea, justificationFor (geometry.captionPosition), false);
    }

    g.setColour (config.colour ("panelStrong").withAlpha (style.backgroundAlpha));
    g.fillEllipse (geometry.dial);

    const juce::PathStrokeType arcStroke (style.arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (config.colour ("border").brighter (0.2f));
    // The track arc spans the full range in the border colour, then the accent arc covers it from
    // the start to the value.
    g.strokePath (arcPath (geometry.centre, geometry.radius, geometry.startAngle, geometry.endAngle), arcStroke);

    g.setColour (config.colour (accentColourName));
    g.strokePath (arcPath (geometry.centre, geometry.radius, geometry.startAngle, geometry.valueAngle), arcStroke);

    g.setColour (config.colour ("stroke"));
    g.drawLine ({ geometry.centre, geometry.pointerEnd }, style.pointerThickness);

    if (geometry.captionInside && ! geometry.captionArea.isEmpty())
    {
        g.setColour (config.colour ("stroke"));
        g.setFont (config.knobLabelFont.toFontOptions());
        g.drawText (labelText, geometry.captionArea, juce::Justification::centred, false);
    }

    if (! geometry.valueArea.isEmpty() && style.showValue && ! isHiddenPosition (geometry.valuePosition))
    {
        g.setColour (config.colour ("muted").brighter (0.3f));
        g.setFont (config.knobValueFont.toFontOptions());
        g.drawText (formatValueText (getValue(), valueSuffix), geometry.valueArea,
                    justificationFor (geometry.valuePosition), false);
    }
}
