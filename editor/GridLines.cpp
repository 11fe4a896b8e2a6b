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
    through rectangles whose edges lie on 1/256 of a device pixel. The renderer gives a single
    partly covered pixel one less than a partly covered column, and it fills a rectangle once
    for each rectangle of the clip: where the clip leaves one row of a column, that row is
    filled as a single pixel. */
void blendColumn (juce::Graphics& g, const juce::RectangleList<int>& clip, int column, int firstRow, int rows, int weight)
{
    // A weight of one leaves every channel as it was.
    if (weight <= 1)
        return;

    const auto fill = [&g] (int l, int t, int r, int b)
    {
        constexpr auto unit = 1.0f / 256.0f;
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom ((float) l * unit, (float) t * unit, (float) r * unit, (float) b * unit));
    };
    const auto x = column * 256;
    const auto singlePixel = [&] (int row) { fill (x, row * 256, x + 256, row * 256 + weight); };

    if (weight == fullWeight)
    {
        fill (x, firstRow * 256, x + 256, (firstRow + rows) * 256);
    }
    else if (rows == 1)
    {
        singlePixel (firstRow);
    }
    else
    {
        const juce::Rectangle<int> pixels (column, firstRow, 1, rows);

        for (const auto& part : clip)
        {
            // A rectangle that only touches the column intersects it in an empty one.
            const auto piece = part.getIntersection (pixels);

            if (piece.isEmpty())
                continue;

            if (piece.getHeight() == 1)
                singlePixel (piece.getY());
            else
                fill (x + 256 - weight, piece.getY() * 256, x + 256, piece.getBottom() * 256);
        }
    }
}
} // namespace

void fillVerticalGridLine (juce::Graphics& g, float x, juce::Rectangle<float> graph)
{
    if (graph.getBottom() > graph.getY())
        g.fillRect (gridLineRectangle (x, graph));
}

juce::Rectangle<float> gridLineRectangle (float x, juce::Rectangle<float> graph)
{
    return { (float) juce::roundToInt (x), graph.getY(), 1.0f, graph.getHeight() };
}

void fillRectangle (juce::Graphics& deviceContext, const juce::RectangleList<int>& clip, juce::Rectangle<float> area)
{
    // Where the renderer puts the rectangle's edges, in 1/256 of a pixel.
    const auto toSubPixels = [] (float v) { return juce::roundToInt (256.0f * v); };
    const auto left = toSubPixels (area.getX()), right = toSubPixels (area.getRight());
    const auto top = toSubPixels (area.getY()), bottom = toSubPixels (area.getBottom());
    const auto firstFullRow = (top + 255) >> 8, endOfFullRows = bottom >> 8;

    // Only the partly covered columns beside whole rows blend differently once clipped.
    if ((left & 255) == 0 && (right & 255) == 0 && (left >> 8) != (right >> 8))
    {
        deviceContext.fillRect (area);
        return;
    }

    const auto fill = [&deviceContext] (int l, int t, int r, int b)
    {
        constexpr auto unit = 1.0f / 256.0f;
        deviceContext.fillRect (juce::Rectangle<float>::leftTopRightBottom ((float) l * unit, (float) t * unit, (float) r * unit, (float) b * unit));
    };

    // The partly covered rows with their corners, as the whole rectangle has them.
    if (top < firstFullRow * 256)
        fill (left, top, right, std::min (bottom, firstFullRow * 256));

    if (endOfFullRows >= firstFullRow && bottom > endOfFullRows * 256)
        fill (left, endOfFullRows * 256, right, bottom);

    if (endOfFullRows <= firstFullRow)
        return;

    const auto rows = endOfFullRows - firstFullRow;

    // A partly covered column of whole rows blends with one more than its coverage.
    if ((left >> 8) == (right >> 8))
    {
        blendColumn (deviceContext, clip, left >> 8, firstFullRow, rows, right - left + 1);
        return;
    }

    const auto firstFullColumn = (left + 255) >> 8, endOfFullColumns = right >> 8;

    if ((left & 255) != 0)
        blendColumn (deviceContext, clip, left >> 8, firstFullRow, rows, 256 - (left & 255));

    if (endOfFullColumns > firstFullColumn)
        fill (firstFullColumn * 256, firstFullRow * 256, endOfFullColumns * 256, endOfFullRows * 256);

    if ((right & 255) != 0)
        blendColumn (deviceContext, clip, right >> 8, firstFullRow, rows, (right & 255) + 1);
}

void fillVerticalLine (juce::Graphics& deviceContext, const juce::RectangleList<int>& clip,
                       const juce::AffineTransform& toDevice, float x, float thickness, juce::Rectangle<float> graph)
{
    if (! (graph.getBottom() > graph.getY() && thickness > 0.0f))
        return;

    // The corners of the quadrilateral that Path::addLineSegment makes for drawLine, through
    // the same transform that the renderer applies to a path's points, rounded to 1/256 of a
    // device pixel as its edge table rounds them.
    const juce::Line<float> line (x, graph.getY(), x, graph.getBottom());
    const auto half = 0.5f * thickness;
    auto leftEdge = line.getPointAlongLine (0.0f, half);
    auto rightEdge = line.getPointAlongLine (0.0f, -half);
    auto bottomEdge = line.reversed().getPointAlongLine (0.0f, half);
    toDevice.transformPoint (leftEdge.x, leftEdge.y);
    toDevice.transformPoint (rightEdge.x, rightEdge.y);
    toDevice.transformPoint (bottomEdge.x, bottomEdge.y);

    const auto toSubPixels = [] (float v) { return juce::roundToInt (v * 256.0f); };
    const auto left = toSubPixels (std::min (leftEdge.x, rightEdge.x)), right = toSubPixels (std::max (leftEdge.x, rightEdge.x));
    const auto top = toSubPixels (std::min (leftEdge.y, bottomEdge.y)), bottom = toSubPixels (std::max (leftEdge.y, bottomEdge.y));

    for (auto row = top >> 8; row * 256 < bottom;)
    {
        const auto coverage = std::min (bottom, (row + 1) * 256) - std::max (top, row * 256);
        // The rows the line covers wholly are all walked alike.
        const auto rows = coverage == 256 ? (bottom >> 8) - row : 1;

        walkSpan (left, right, std::min (coverage, 255),
                  [&] (int column, int weight) { blendColumn (deviceContext, clip, column, row, rows, weight); });
        row += rows;
    }
}
} // namespace KelvarisLum::Spectrum
