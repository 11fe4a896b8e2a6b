#include "ChangedRegion.h"

#include "NodeMarkerBounds.h"

#include <algorithm>
#include <cmath>

namespace KelvarisLum
{
namespace
{
using Points = std::vector<juce::Point<float>>;

/** Whether two traces lie on the same columns, so that they can be compared band by band. */
bool sameColumns (const Points& a, const Points& b)
{
    return a.size() == b.size()
        && std::equal (a.begin(), a.end(), b.begin(), [] (auto p, auto q) { return p.x == q.x; });
}

/** The points whose stroke can reach into the columns from `left` to `right`: those within
    reach of them, and two more on either side, whose segments cross the band and whose joints
    shape the segments' ends. */
std::pair<size_t, size_t> pointsReaching (const Points& points, float left, float right, float reach)
{
    const auto byX = [] (juce::Point<float> p, float x) { return p.x < x; };
    const auto first = (size_t) (std::lower_bound (points.begin(), points.end(), left - reach, byX) - points.begin());
    const auto end = (size_t) (std::lower_bound (points.begin(), points.end(), right + reach, byX) - points.begin());

    return { first >= 2 ? first - 2 : 0, std::min (points.size(), end + 2) };
}

juce::Range<float> rowsOf (const SpectrumScene::Trace& trace, std::pair<size_t, size_t> span)
{
    auto range = trace.rows[span.first];

    for (auto i = span.first + 1; i < span.second; ++i)
        range = range.getUnionWith (trace.rows[i]);

    return range;
}

juce::Rectangle<int> markerBounds (const SpectrumScene::NodeMarker& marker, const SpectrumScene& scene)
{
    const auto& style = scene.look.style;
    return Spectrum::nodeMarkerBounds (marker.centre, marker.ghostX,
                                       { scene.markerReach(), style.ghostRadius, 0.5f * style.ghostLineThickness });
}
} // namespace

ChangedRegion ChangedRegion::everything (const SpectrumScene& scene)
{
    ChangedRegion region;
    region.areas.add ({ scene.background.width, scene.background.height });
    return region;
}

ChangedRegion::ChangedRegion (const SpectrumScene& before, const SpectrumScene& after)
{
    const auto layersMatch = before.background == after.background && before.look == after.look
                          && before.notes == after.notes && before.harmonics == after.harmonics
                          && before.input.colour == after.input.colour && before.input.thickness == after.input.thickness
                          && before.output.colour == after.output.colour
                          && before.output.thickness == after.output.thickness
                          && sameColumns (before.input.points, after.input.points)
                          && sameColumns (before.output.points, after.output.points);

    if (! layersMatch)
    {
        *this = everything (after);
        return;
    }

    addTrace (before.input, after.input, after.graph());
    addTrace (before.output, after.output, after.graph());
    addNodes (before, after);

    areas.clipTo (juce::Rectangle<int> (after.background.width, after.background.height));
}

void ChangedRegion::findRows (SpectrumScene::Trace& trace)
{
    const auto& points = trace.points;
    const auto half = 0.5f * trace.thickness;
    const auto longest = strokeReach (trace.thickness) - 1.0f;
    trace.rows.resize (points.size());

    // Half the thickness at the ends and along a straight line, up to the mitre's length where
    // the line turns (a mitre cut off for its length ends within that too), a hair more for the
    // stroke's own rounding. The outline between two points lies within reach of one of them.
    for (size_t i = 0; i < points.size(); ++i)
    {
        auto reach = half;

        if (i > 0 && i + 1 < points.size())
        {
            const auto in = points[i] - points[i - 1], out = points[i + 1] - points[i];
            const auto lengths = std::sqrt ((in.x * in.x + in.y * in.y) * (out.x * out.x + out.y * out.y));
            // The mitre's length over half the thickness is 1 / cos (turn / 2).
            const auto cosHalfTurn = lengths > 0.0f
                                       ? std::sqrt (0.5f * (1.0f + juce::jlimit (-1.0f, 1.0f, (in.x * out.x + in.y * out.y) / lengths)))
                                       : 0.0f;
            reach = cosHalfTurn > half / longest ? std::min (longest, (half / cosHalfTurn) * 1.01f + 0.01f) : longest;
        }

        trace.rows[i] = { points[i].y - reach, points[i].y + reach };
    }
}

void ChangedRegion::addTrace (const SpectrumScene::Trace& before, const SpectrumScene::Trace& after,
                              juce::Rectangle<float> graph)
{
    if (after.points.empty() || before.points == after.points)
        return;

    const auto reach = strokeReach (after.thickness);
    // Neighbouring bands whose rows mostly overlap become one rectangle: fewer rectangles to
    // clear, clip and copy, for few more pixels.
    juce::Rectangle<float> pending;

    const auto flush = [this, &pending]
    {
        if (! pending.isEmpty())
            areas.addWithoutMerging (pending.getSmallestIntegerContainer());

        pending = {};
    };

    // The stroke's ends reach past the first and the last point.
    for (auto left = graph.getX() - reach; left < graph.getRight() + reach; left += traceBandWidth)
    {
        const auto right = std::min (left + traceBandWidth, graph.getRight() + reach);
        const auto span = pointsReaching (after.points, left, right, reach);

        if (span.first >= span.second
            || std::equal (before.points.begin() + (long) span.first, before.points.begin() + (long) span.second,
                           after.points.begin() + (long) span.first))
        {
            flush();
            continue;
        }

        const auto rows = rowsOf (before, span).getUnionWith (rowsOf (after, span));

        // One unit more on every side: the anti-aliased edge pixels.
        const auto band = juce::Rectangle<float>::leftTopRightBottom (left - 1.0f, rows.getStart() - 1.0f, right + 1.0f,
                                                                      rows.getEnd() + 1.0f);
        const auto joined = pending.getUnion (band);

        if (! pending.isEmpty()
            && joined.getWidth() * joined.getHeight()
                   > 1.25f * (pending.getWidth() * pending.getHeight() + band.getWidth() * band.getHeight()))
            flush();

        pending = pending.isEmpty() ? band : pending.getUnion (band);
    }

    flush();
}

void ChangedRegion::addNodes (const SpectrumScene& before, const SpectrumScene& after)
{
    for (size_t i = 0; i < after.nodes.size(); ++i)
    {
        const auto& was = before.nodes[i];
        const auto& is = after.nodes[i];

        if (was == is)
            continue;

        if (was.active)
            areas.add (markerBounds (was, before));

        if (is.active)
            areas.add (markerBounds (is, after));
    }
}
} // namespace KelvarisLum
