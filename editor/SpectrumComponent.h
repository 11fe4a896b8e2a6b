#pragma once

#include "PluginEditor.h"

#include "CachedLayer.h"
#include "SpectrumBackground.h"

#include "gui/GuiConfig.h"

#include <vector>

/** The editor's central view: a logarithmic 20 Hz..20 kHz by ±24 dB graph with the frequency
    and level grid, the analysed input and output spectra, the note and harmonic grids and the
    processor's nodes, which the mouse adds, selects, drags (snapped) and removes.

    A frame draws the background (panel, border, grids and labels) from an image of device
    pixels that is drawn again only when the size, the device's scale, where the view lies on
    the device's pixels or the description's values behind it change; the traces, the note and
    harmonic grids and the nodes are drawn at every paint from copies of the spectra and the
    node table taken under their locks. Every pixel, at every scale, is the one the view drew
    when it drew everything through the framework's plain calls at every paint.
*/
class KelvarisLumAudioProcessorEditor::SpectrumComponent : public juce::Component
{
public:
    SpectrumComponent (KelvarisLumAudioProcessor& processor, const KelvarisLum::GuiConfig& guiConfig);
    ~SpectrumComponent() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    void drawNodes (juce::Graphics& g, juce::Rectangle<float> graph);

    /** The node whose marker lies strictly within the hit radius of the position (the nearest,
        the lower index on a tie); -1 when none. */
    int findNodeAt (juce::Point<float> position, juce::Rectangle<float> graph) const;

    /** The frequency snapped as the snapping parameters say: to a harmonic of the lowest node
        first (when allowed), then to the nearest allowed note. */
    float applySnapping (float hz, bool allowHarmonic) const;

    /** How often the background has been drawn into its cached image. */
    int getBackgroundRenderCount() const noexcept { return backgroundCache.getRenderCount(); }

    /** The graph inside the view's current bounds. */
    juce::Rectangle<float> getGraphBounds() const;

private:
    void beginDrag (int index);
    bool isDraggingHarmonicRoot() const;
    void resetDragState();

    void drawTraces (juce::Graphics& g, juce::Rectangle<float> graph);
    void drawTrace (juce::Graphics& g, juce::Rectangle<float> graph, const std::vector<float>& levels,
                    juce::Colour colour, float thickness);
    void drawNoteGrid (juce::Graphics& g, juce::Rectangle<float> graph);
    void drawHarmonicGrid (juce::Graphics& g, juce::Rectangle<float> graph);

    bool isSwitchOn (const char* parameterId) const;
    int choiceIndex (const char* parameterId) const;

    KelvarisLumAudioProcessor& processorRef;
    const KelvarisLum::GuiConfig& config;

    int dragNodeIndex = -1;
    float dragStartFrequency = 20.0f;
    float dragStartGain = 0.0f;
    int harmonicRootIndex = -1;
    float harmonicRootFrequency = 0.0f;
    float harmonicMaxRatio = 1.0f;
    KelvarisLumAudioProcessor::NodeArray dragStartNodes;

    KelvarisLum::CachedLayer<KelvarisLum::SpectrumBackground> backgroundCache;

    // Kept between paints only so that a frame reuses their storage.
    std::vector<float> inputLevels, outputLevels;
    juce::Path tracePath, traceStroke;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumComponent)
};
