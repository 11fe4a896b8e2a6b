#include "NodeMarkerBounds.h"

#include <algorithm>

namespace KelvarisLum::Spectrum
{
juce::Rectangle<int> nodeMarkerBounds (juce::Point<float> centre, float ghostX, const MarkerExtent& extent)
{
    const auto around = [] (juce::Point<float> point, float radius)
    {
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (point);
    };

    const auto ghost = juce::Point<float> (ghostX, centre.y);
    const auto line = juce::Rectangle<float>::leftTopRightBottom (std::min (centre.x, ghostX), centre.y - extent.ghostLineHalfThickness,
                                                                 std::max (centre.x, ghostX), centre.y + extent.ghostLineHalfThickness);

    // One unit more on every side: a mitre or a rounding at the edge never falls outside.
    return around (centre, extent.nodeRadius).getUnion (around (ghost, extent.ghostRadius)).getUnion (line)
        .getSmallestIntegerContainer().expanded (1);
}
} // namespace KelvarisLum::Spectrum
