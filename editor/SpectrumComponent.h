#pragma once

#include "PluginEditor.h"

#include "CachedLayer.h"
#include "DevicePixels.h"
#include "SpectrumBackground.h"
#include "SpectrumScene.h"

#include "gui/GuiConfig.h"

#include <vector>

/** The editor's central view: a logarithmic 20 Hz..20 kHz by ±24 dB graph with the frequency
    and level grid, the analysed input and output spectra, the note and harmonic grids and the
    processor's nodes, which the mouse adds, selects, drags (snapped) and removes.

    The view keeps its frame as an image of the device pixels it covers, drawn as a whole
    repaint of the window draws it, and the scene it shows (SpectrumScene: copies of the spectra,
    the nodes and the parameters taken under their locks). A new scene is drawn into the image
    only where its pixels differ from the one shown (ChangedRegion), and each paint copies the
    image onto the part of the window being painted. The timer asks for repaints of just those
    parts; any other repaint, of any part, still shows a whole, current frame. The background
    (panel, border, grids and labels) comes from an image drawn again only when the size, where
    the view lies on the device's pixels or the description's values behind it change. Every
    pixel, at every scale, is the one the view drew when it drew everything through the
    framework's plain calls at every paint.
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

    /** Repaints the parts of the view whose pixels differ between the frame on screen and the
        current scene; nothing when none differ. */
    void repaintWhatChanged();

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
    using Scene = KelvarisLum::SpectrumScene;

    void beginDrag (int index);
    bool isDraggingHarmonicRoot() const;
    void resetDragState();

    void takeScene (Scene& scene);
    /** The scene a paint shows, and in pixels the device pixels where it differs from the one
        on screen. */
    const Scene& sceneToShow (const KelvarisLum::DevicePlacement& placement, juce::Graphics& g,
                              juce::RectangleList<int>& pixels);
    juce::RectangleList<int> devicePixelsOf (const juce::RectangleList<int>& viewAreas,
                                             const juce::AffineTransform& window) const;
    void drawIntoFrame (const Scene& scene, const juce::AffineTransform& window, const juce::RectangleList<int>& pixels);
    void drawPass (juce::Graphics& g, const Scene& scene, const juce::AffineTransform& window, juce::Rectangle<int> drawn);
    // Keeps (or puts back) two columns of the frame's pixels.
    void copyPixels (juce::Rectangle<int> left, juce::Rectangle<int> right, bool keep);

    /** A context whose coordinates are device pixels: how the view maps onto them, and the
        pixels the context may change. */
    struct DeviceContext
    {
        const juce::AffineTransform& toDevice;
        const juce::RectangleList<int>& clip;
        // The view's columns that the clip holds: what lies elsewhere is not drawn.
        juce::Range<float> columns;
    };

    // The layers over the background, into a context of device pixels, or straight into the
    // view's context when `device` is null.
    void drawLayers (juce::Graphics& g, const DeviceContext* device, const Scene& scene);
    void drawTrace (juce::Graphics& g, const Scene::Trace& trace, const DeviceContext* device);
    void drawNoteGrid (juce::Graphics& g, const DeviceContext* device, const Scene& scene);
    void drawHarmonicGrid (juce::Graphics& g, const DeviceContext* device, const Scene& scene);
    void drawNodes (juce::Graphics& g, const DeviceContext* device, const Scene& scene);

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

    // The frame on screen: its pixels (valid while `frame` stays prepared) and its scene.
    KelvarisLum::DevicePixels frame;
    Scene shown;
    // The scene whose changes the timer last asked to be repainted, until a paint shows it.
    Scene requested;
    bool hasRequested = false;
    Scene current;

    // Kept between paints only so that a frame reuses their storage.
    Scene::Scratch sceneScratch;
    std::vector<juce::uint8> marginPixels;
    juce::Path tracePath, traceStroke;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumComponent)
};
