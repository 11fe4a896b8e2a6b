#include "GridLines.h"

#include <algorithm>

namespace KelvarisLum::Spectrum
{
namespace
{
/** The framework blends a colour into a pixel scaled by a weight out of 256. Walking an edge
    table it gives the pixel where a span starts or ends the span's coverage (255 or more
    counting as 256) and every pixel inside the span the span's level plus one; filling a
    rectangle it gives a partly covered column the column's coverage plus one, but a single
    partly covered pixel its coverage. */
constexpr int fullWeight = 256;

/** Visits every pixel of one edge-table row whose only span runs from `left` to `right`
    (1/256 pixel) at this level, with the weight that the walk blends it with. */
template <typename Visit>
void walkSpan (int left, int right, int level, Visit&& visit)
{
    const auto weightOf = [] (int coverage) { return coverage >= 255 ? fullWeight : coverage; };
    int trailing = 0;

    if ((right >> 8) == (left >> 8))
    {
        trailing = (right - left) * level;
    }
    else
    {
        if (const auto first = ((256 - (left & 255)) * level) >> 8; first > 0)
            visit (left >> 8, weightOf (first));

        for (auto column = (left >> 8) + 1; column < (right >> 8); ++column)
            visit (column, level + 1);

        trailing = (right & 255) * level;
    }

    if ((trailing >>= 8) > 0)
        visit (right >> 8, weightOf (trailing));
}

/** Blends the current colour into one column of device pixels, `rows` high, with this weight,
    through a rectangle whose edges lie on 1/256 of a device pixel (`unit` view units). */
void blendColumn (juce::Graphics& g, float unit, int column, int firstRow, int rows, int weight)
{
    // A weight of one leaves every channel as it was.
    if (weight <= 1)
        return;

    const auto x = column * 256, y = firstRow * 256, bottom = y + rows * 256;
    const auto fill = [&g, unit] (int l, int t, int r, int b)
    {
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom ((float) l * unit, (float) t * unit, (float) r * unit, (float) b * unit));
    };

    if (weight == fullWeight)
        fill (x, y, x + 256, bottom);
    else if (rows == 1)
        fill (x, y, x + 256, y + weight);
    else
        fill (x + 256 - weight, y, x + 256, bottom);
}
} // namespace

void fillVerticalGridLine (juce::Graphics& g, float x, juce::Rectangle<float> graph)
{
    if (graph.getBottom() > graph.getY())
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (x), graph.getY(), 1.0f, graph.getHeight()));
}

void fillVerticalLine (juce::Graphics& g, float x, float thickness, juce::Rectangle<float> graph)
{
    if (! (graph.getBottom() > graph.getY() && thickness > 0.0f))
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Only at these scales do the rectangles' edges land on the sub-pixel positions meant.
    if (scale != 1.0f && scale != 2.0f && scale != 4.0f)
    {
        g.drawLine (x, graph.getY(), x, graph.getBottom(), thickness);
        return;
    }

    // Where the edge table of drawLine's quadrilateral puts the line, in 1/256 of a device pixel.
    const auto half = 0.5f * thickness;
    const auto toSubPixels = [scale] (float v) { return juce::roundToInt (256.0f * (scale * v)); };
    const auto left = toSubPixels (x - half), right = toSubPixels (x + half);
    const auto top = toSubPixels (graph.getY()), bottom = toSubPixels (graph.getBottom());
    const auto unit = 1.0f / (256.0f * scale);

    for (auto row = top >> 8; row * 256 < bottom;)
    {
        const auto coverage = std::min (bottom, (row + 1) * 256) - std::max (top, row * 256);
        // The rows the line covers wholly are all walked alike.
        const auto rows = coverage == 256 ? (bottom >> 8) - row : 1;

        walkSpan (left, right, std::min (coverage, 255),
                  [&] (int column, int weight) { blendColumn (g, unit, column, row, rows, weight); });
        row += rows;
    }
}
} // namespace KelvarisLum::Spectrum
