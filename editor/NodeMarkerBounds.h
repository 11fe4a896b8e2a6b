#pragma once

#include <juce_graphics/juce_graphics.h>

namespace KelvarisLum::Spectrum
{
/** How far a node's marker reaches: from its centre (halo, dot and outline), around its ghost
    circle, and above and below the line that joins the two. */
struct MarkerExtent
{
    float nodeRadius = 0.0f;
    float ghostRadius = 0.0f;
    float ghostLineHalfThickness = 0.0f;
};

/** Whole view units that hold every pixel a node's marker touches, anti-aliased edges
    included: the marker centred on `centre`, its ghost at `ghostX` on the same height. */
juce::Rectangle<int> nodeMarkerBounds (juce::Point<float> centre, float ghostX, const MarkerExtent& extent);
} // namespace KelvarisLum::Spectrum
