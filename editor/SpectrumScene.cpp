/*
 * Builds the description of one spectrum-view frame from the processor and the GUI description.
 * take fills the background and look from the config, turns each analyser's spectrum into trace
 * points, reads the note-grid and harmonic-grid switches and choices, and then places a marker and
 * ghost for each active node. Both traces go through the same scratch: the levels vector is
 * overwritten per analyser, and the cached bin columns are rebuilt only when the sample rate,
 * graph or bin count changes. The equality operators ignore the fields of hidden grids and
 * inactive markers, so scenes are compared only on what they draw.
 */
#include "SpectrumScene.h"

#include "ChangedRegion.h"
#include "SpectrumMapping.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace KelvarisLum
{
namespace
{
// A parameter that is not found reads as off; otherwise its raw value must exceed 0.5.
bool isSwitchOn (const KelvarisLumAudioProcessor& processor, const char* parameterId)
{
    const auto* value = processor.parameters.getRawParameterValue (parameterId);
    return value != nullptr && value->load() > 0.5f;
}

// The raw value is rounded to the nearest index, so 2.6 gives 3; a parameter that is not found
// gives index 0.
int choiceIndex (const KelvarisLumAudioProcessor& processor, const char* parameterId)
{
    const auto* value = processor.parameters.getRawParameterValue (parameterId);
    return value != nullptr ? juce::roundToInt (value->load()) : 0;
}

// Ties every SpectrumStyle member by reference so that Look equality compares all of them; a
// member added to SpectrumStyle must also be listed here, or changes to it will not count as a
// change of scene.
auto styleTuple (const GuiConfig::SpectrumStyle& s)
{
    return std::tie (s.panelRadius, s.borderWidth, s.graphPaddingX, s.graphPaddingY, s.gridLabelAlpha, s.traceAlpha,
                     s.traceThickness, s.inputTraceAlpha, s.inputTraceThickness, s.outputTraceAlpha,
                     s.outputTraceThickness, s.noteGridAlpha, s.harmonicGridAlpha, s.harmonicLabelAlpha, s.ghostAlpha,
                     s.ghostRadius, s.ghostLineThickness, s.nodeHaloRadius, s.nodeRadius, s.nodeOutlineRadius,
                     s.nodeOutlineWidth, s.nodeHitRadius, s.selectedOutlineAlpha, s.nodeOutlineAlpha, s.nodeHaloAlpha);
}

/** The bins of a spectrum that lie on the axis, as points of the view. */
void takeTrace (SpectrumScene::Trace& trace, SpectrumScene::Scratch& scratch, float sampleRate, juce::Rectangle<float> graph)
{
    const auto& levels = scratch.levels;
    // Cleared first, so a spectrum that is too short leaves an empty trace rather than the
    // previous frame's points.
    trace.points.clear();

    // Fewer values than this is no spectrum worth a line.
    if (levels.size() <= 3)
        return;

    // Where the bins lie changes only with the sample rate and the graph.
    if (scratch.sampleRate != sampleRate || scratch.graph != graph || scratch.bins != levels.size())
    {
        // The key is stored before the columns are rebuilt; the next call with the same rate,
        // graph and size skips the loop.
        scratch.sampleRate = sampleRate;
        scratch.graph = graph;
        scratch.bins = levels.size();
        scratch.columns.clear();

        // Bin k lies at k times this spacing, the sample rate divided by the FFT size.
        const auto binHz = sampleRate * (1.0f / (float) KelvarisLumAudioProcessor::kFftSize);

        // The loop starts at bin 1, so the bin at 0 Hz never becomes a point.
        for (size_t k = 1; k < levels.size(); ++k)
        {
            const auto hz = (float) k * binHz;

            // Bins outside 20 Hz to 20 kHz are dropped, so columns hold only visible bins, in
            // rising frequency and therefore rising x.
            if (hz >= Spectrum::kMinHz && hz <= Spectrum::kMaxHz)
                scratch.columns.emplace_back (k, graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth()));
        }
    }

    // The y position is measured up from the graph's bottom: -72 dB gives proportion 0 and lands
    // on the bottom edge, and +6 dB lands on the top edge.
    for (const auto& [bin, x] : scratch.columns)
        trace.points.emplace_back (x, graph.getBottom() - Spectrum::traceLevelProportion (levels[bin]) * graph.getHeight());
}

void takeNodes (SpectrumScene& scene, const KelvarisLumAudioProcessor& processor)
{
    // Table and selection are copied together under the spin lock, so they come from one moment
    // and the frequency work below runs without the lock held.
    KelvarisLumAudioProcessor::NodeArray table;
    int selected = -1;

    {
        const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
        table = processor.nodes;
        selected = processor.selectedNode;
    }

    const auto graph = scene.graph();
    // One rule for every node of the frame, from the same snapshot.
    const NodeFrequencyRule soundingFrequency (
        processor.currentNodeFrequencyInputs (KelvarisLumAudioProcessor::lowestActiveFrequency (table)));

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& node = table[i];
        auto& marker = scene.nodes[i];
        // Resetting the slot means an inactive node leaves an all-default marker, whatever that
        // slot held last frame.
        marker = {};

        if (! node.active)
            continue;

        marker.active = true;
        // A selection of -1 matches no slot, so nothing is marked selected.
        marker.selected = (int) i == selected;
        marker.centre = { graph.getX() + Spectrum::frequencyToX (node.frequencyHz, graph.getWidth()),
                          graph.getY() + Spectrum::gainToY (node.gainDb, graph.getHeight()) };

        // Where the node really sounds once spread, offsets and detune are applied; within a
        // pixel of the node itself no ghost is drawn.
        const auto ghostX = graph.getX() + Spectrum::frequencyToX (soundingFrequency (node.frequencyHz, (int) i, true),
                                                                    graph.getWidth());
        // For example, a ghost 0.6 px from the centre is not drawn, and ghostX is then set to
        // centre.x, so a ghost that is not drawn cannot make two frames differ.
        marker.hasGhost = std::abs (ghostX - marker.centre.x) > 1.0f;
        marker.ghostX = marker.hasGhost ? ghostX : marker.centre.x;
    }
}
} // namespace

bool SpectrumScene::Trace::operator== (const Trace& other) const
{
    // The rows are left out: they are worked out from the points, which are compared.
    return colour == other.colour && thickness == other.thickness && points == other.points;
}

bool SpectrumScene::NoteGrid::operator== (const NoteGrid& other) const
{
    // A grid not shown draws nothing, whatever its notes.
    if (! shown || ! other.shown)
        return shown == other.shown;

    return std::tie (root, scale, filter) == std::tie (other.root, other.scale, other.filter);
}

bool SpectrumScene::HarmonicGrid::operator== (const HarmonicGrid& other) const
{
    if (! shown || ! other.shown)
        return shown == other.shown;

    return lowestHz == other.lowestHz;
}

bool SpectrumScene::NodeMarker::operator== (const NodeMarker& other) const
{
    // Inactive markers are all equal, and an active marker never equals an inactive one.
    if (! active || ! other.active)
        return active == other.active;

    return std::tie (selected, hasGhost, centre, ghostX)
        == std::tie (other.selected, other.hasGhost, other.centre, other.ghostX);
}

bool SpectrumScene::Look::operator== (const Look& other) const
{
    return std::tie (mint, cyan, yellow, blue, purple, stroke, harmonicLabelFont)
               == std::tie (other.mint, other.cyan, other.yellow, other.blue, other.purple, other.stroke,
                            other.harmonicLabelFont)
        && styleTuple (style) == styleTuple (other.style);
}

bool SpectrumScene::operator== (const SpectrumScene& other) const
{
    return background == other.background && look == other.look && input == other.input && output == other.output
        && notes == other.notes && harmonics == other.harmonics && nodes == other.nodes;
}

juce::Rectangle<float> SpectrumScene::graph() const
{
    // The graph follows the background's size and paddings, so the background must be set before
    // any position is computed.
    return Spectrum::graphRectangle ((float) background.width, (float) background.height, background.graphPaddingX,
                                     background.graphPaddingY);
}

float SpectrumScene::markerReach() const
{
    const auto& s = look.style;
    // Takes the largest of the halo, the dot and the outline's outer edge, which is the radius
    // plus half the stroke width. With the built-in style this is the maximum of 12, 5.5 and 8 +
    // 0.6 = 8.6, which is 12.
    return std::max ({ s.nodeHaloRadius, s.nodeRadius, s.nodeOutlineRadius + 0.5f * s.nodeOutlineWidth });
}

void SpectrumScene::take (SpectrumScene& scene, Scratch& scratch, const KelvarisLumAudioProcessor& processor,
                          const GuiConfig& config, int width, int height)
{
    const auto& style = config.spectrumStyle;

    // This comes first because graph(), used below, reads its size and paddings from the
    // background.
    scene.background = SpectrumBackground::describe (config, width, height);
    scene.look.mint = config.colour ("mint");
    scene.look.cyan = config.colour ("cyan");
    scene.look.yellow = config.colour ("yellow");
    scene.look.blue = config.colour ("blue");
    scene.look.purple = config.colour ("purple");
    scene.look.stroke = config.colour ("stroke");
    scene.look.harmonicLabelFont = config.harmonicLabelFont.toFontOptions();
    scene.look.style = style;

    const auto graph = scene.graph();
    const auto sampleRate = (float) processor.currentSampleRate.load();

    // The input analyser first, then the output's, each copied under its own lock.
    processor.copySpectrumDb (processor.inputAnalyzer, scratch.levels);
    // The input trace must be taken before the output spectrum overwrites scratch.levels. The
    // cached columns stay valid across both traces while the two analysers give the same bin
    // count.
    takeTrace (scene.input, scratch, sampleRate, graph);
    processor.copySpectrumDb (processor.outputAnalyzer, scratch.levels);
    takeTrace (scene.output, scratch, sampleRate, graph);

    // Colour and thickness are set after the points and before findRows, so the row work sees the
    // finished trace.
    scene.input.colour = scene.look.cyan.withAlpha (style.inputTraceAlpha);
    scene.input.thickness = style.inputTraceThickness;
    scene.output.colour = scene.look.yellow.withAlpha (style.outputTraceAlpha);
    scene.output.thickness = style.outputTraceThickness;
    ChangedRegion::findRows (scene.input);
    ChangedRegion::findRows (scene.output);

    // Values go in member order: shown, root, scale, filter.
    scene.notes = { isSwitchOn (processor, "noteSnap"), choiceIndex (processor, "rootNote"), choiceIndex (processor, "mode"),
                    choiceIndex (processor, "noteGridFilter") };
    // lowestHz stays 0 while the harmonic grid is hidden, so a hidden grid always carries the same
    // values.
    scene.harmonics = { isSwitchOn (processor, "harmonicSnap"), 0.0f };

    if (scene.harmonics.shown)
        scene.harmonics.lowestHz = processor.getLowestNodeFrequency();

    // Runs last, reading the graph from the background already set above and taking the node lock
    // only after the spectrum copies are done.
    takeNodes (scene, processor);
}
} // namespace KelvarisLum
