#pragma once

#include "SpectrumScene.h"

namespace KelvarisLum
{
/** The parts of the spectrum view whose pixels can differ between the frame of one scene and
    the frame of the next, in whole view units: every device pixel that can change lies in one
    of the rectangles at any display scale, anti-aliased edges and the traces' mitred joints
    included.

    A trace adds, for each narrow column band whose points moved, the band over the vertical
    range of its old and its new points, each widened by how far its stroke reaches beyond it
    (half the thickness, up to a mitre's length where the line turns); a
    node marker that moved, appeared, vanished or changed colour adds its old and its new
    bounds. Anything else that differs (the size, the description, a grid, the sample rate
    under the traces) changes the whole view.
*/
class ChangedRegion
{
public:
    /** Between the frame on screen and the next one. */
    ChangedRegion (const SpectrumScene& before, const SpectrumScene& after);

    /** The whole view of this scene, for a frame with nothing before it. */
    static ChangedRegion everything (const SpectrumScene& scene);

    const juce::RectangleList<int>& getAreas() const noexcept { return areas; }
    bool isEmpty() const noexcept { return areas.isEmpty(); }

    /** Columns of this many view units are compared one by one along the traces: narrower
        bands follow a jagged line more closely, wider ones make fewer rectangles. */
    static constexpr float traceBandWidth = 12.0f;

    /** How far beyond its points a stroke of this thickness can put pixels: a mitred joint
        reaches up to three thicknesses past the end of a segment's edge, half a thickness
        from the point, before the stroke cuts it off; one unit more holds its anti-aliasing. */
    static float strokeReach (float thickness) { return 3.5f * thickness + 1.0f; }

    /** Works out the rows that each of the trace's points reaches with its stroke, from its
        points and thickness; a scene's traces have them before their regions are found. */
    static void findRows (SpectrumScene::Trace& trace);

private:
    ChangedRegion() = default;

    void addTrace (const SpectrumScene::Trace& before, const SpectrumScene::Trace& after,
                   juce::Rectangle<float> graph);
    void addNodes (const SpectrumScene& before, const SpectrumScene& after);

    juce::RectangleList<int> areas;
};
} // namespace KelvarisLum
