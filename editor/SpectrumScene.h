#pragma once

#include "SpectrumBackground.h"

#include "gui/GuiConfig.h"
#include "processor/PluginProcessor.h"

#include <array>
#include <vector>

namespace KelvarisLum
{
/** Everything one frame of the spectrum view shows, taken from the processor and the
    description at one moment: the view draws a frame from it and nothing else, and two
    scenes compare equal exactly when their frames have the same pixels. Positions are in the
    view's coordinates.

    The lists keep their storage when a scene is assigned to one of the same sizes, so taking a
    scene into a kept one allocates nothing once the view has drawn a frame.
*/
struct SpectrumScene
{
    /** A spectrum line: the points of the bins drawn, in order, and how it is stroked. */
    struct Trace
    {
        std::vector<juce::Point<float>> points;
        juce::Colour colour;
        float thickness = 0.0f;
        // Worked out from the points: the rows each point's stroke reaches (ChangedRegion).
        std::vector<juce::Range<float>> rows;

        bool operator== (const Trace& other) const;
    };

    struct NoteGrid
    {
        bool shown = false;
        int root = 0;
        int scale = 0;
        int filter = 0;

        bool operator== (const NoteGrid& other) const;
    };

    struct HarmonicGrid
    {
        bool shown = false;
        float lowestHz = 0.0f; // 0 when no node is active

        bool operator== (const HarmonicGrid& other) const;
    };

    /** One slot's marker: the dot with halo and outline where the node was placed, and its
        ghost where it really sounds. */
    struct NodeMarker
    {
        bool active = false;
        bool selected = false;
        bool hasGhost = false;
        juce::Point<float> centre;
        float ghostX = 0.0f;

        bool operator== (const NodeMarker& other) const;
    };

    /** The description's colours and sizes that the layers above the background use. */
    struct Look
    {
        juce::Colour mint, cyan, yellow, blue, purple, stroke;
        juce::Font harmonicLabelFont;
        GuiConfig::SpectrumStyle style;

        bool operator== (const Look& other) const;
    };

    SpectrumBackground background; // with the view's size
    Look look;
    Trace input, output;
    NoteGrid notes;
    HarmonicGrid harmonics;
    std::array<NodeMarker, KelvarisLumAudioProcessor::kMaxNodes> nodes;

    /** Storage that taking scenes reuses: the analysers' values, and where the bins lie on the
        axis for the sample rate and graph they were worked out for. */
    struct Scratch
    {
        std::vector<float> levels;
        float sampleRate = 0.0f;
        juce::Rectangle<float> graph;
        size_t bins = 0;
        std::vector<std::pair<size_t, float>> columns; // bin, x
    };

    /** Takes the current frame of a view of this size into `scene`, reusing its storage and
        the scratch's. Reads the spectra, the node table and the parameters each under their own
        lock or atomically, never two locks at once. */
    static void take (SpectrumScene& scene, Scratch& scratch, const KelvarisLumAudioProcessor& processor,
                      const GuiConfig& config, int width, int height);

    juce::Rectangle<float> graph() const;

    /** How far a node's marker reaches around its centre and its ghost. */
    float markerReach() const;

    bool operator== (const SpectrumScene& other) const;
    bool operator!= (const SpectrumScene& other) const { return ! (*this == other); }
};
} // namespace KelvarisLum
