#include "SpectrumComponent.h"

#include "ChangedRegion.h"
#include "GridLines.h"
#include "NodeMarkerBounds.h"
#include "SpectrumMapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using NodeArray = KelvarisLumAudioProcessor::NodeArray;
namespace Spectrum = KelvarisLum::Spectrum;

constexpr int lowestGridNote = 12;
constexpr int highestGridNote = 131;
constexpr int highestDrawnHarmonic = 64;
constexpr int highestLabelledHarmonic = 12;

int findLowestNodeIndex (const NodeArray& nodes)
{
    int lowest = -1;

    for (int i = 0; i < (int) nodes.size(); ++i)
        if (nodes[(size_t) i].active && (lowest < 0 || nodes[(size_t) i].frequencyHz < nodes[(size_t) lowest].frequencyHz))
            lowest = i;

    return lowest;
}

struct NoteLine
{
    juce::Colour colour;
    float thickness;
};

juce::Point<float> nodePoint (const Node& node, juce::Rectangle<float> graph)
{
    return { graph.getX() + Spectrum::frequencyToX (node.frequencyHz, graph.getWidth()),
             graph.getY() + Spectrum::gainToY (node.gainDb, graph.getHeight()) };
}

template <typename Context>
bool isInColumns (const Context& device, float left, float right)
{
    return right >= device.columns.getStart() - 1.0f && left <= device.columns.getEnd() + 1.0f;
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}
} // namespace

KelvarisLumAudioProcessorEditor::SpectrumComponent::SpectrumComponent (KelvarisLumAudioProcessor& processor,
                                                                       const KelvarisLum::GuiConfig& guiConfig)
    : processorRef (processor), config (guiConfig)
{
    resetDragState();
    dragStartFrequency = 20.0f;
    dragStartGain = 0.0f;
    setMouseCursor (juce::MouseCursor::CrosshairCursor);

    // The view paints the editor's background at its corners itself: repainting it 45 times a
    // second then leaves the window and the editor beneath it alone.
    setOpaque (true);
}

KelvarisLumAudioProcessorEditor::SpectrumComponent::~SpectrumComponent() = default;

//==============================================================================
juce::Rectangle<float> KelvarisLumAudioProcessorEditor::SpectrumComponent::getGraphBounds() const
{
    return Spectrum::graphRectangle ((float) getWidth(), (float) getHeight(),
                                     config.spectrumStyle.graphPaddingX, config.spectrumStyle.graphPaddingY);
}

bool KelvarisLumAudioProcessorEditor::SpectrumComponent::isSwitchOn (const char* parameterId) const
{
    const auto* value = processorRef.parameters.getRawParameterValue (parameterId);
    return value != nullptr && value->load() > 0.5f;
}

int KelvarisLumAudioProcessorEditor::SpectrumComponent::choiceIndex (const char* parameterId) const
{
    const auto* value = processorRef.parameters.getRawParameterValue (parameterId);
    return value != nullptr ? juce::roundToInt (value->load()) : 0;
}

//============================================================================== painting
void KelvarisLumAudioProcessorEditor::SpectrumComponent::takeScene (Scene& scene)
{
    Scene::take (scene, sceneScratch, processorRef, config, getWidth(), getHeight());
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::repaintWhatChanged()
{
    takeScene (requested);
    hasRequested = true;

    // Without a frame on screen, or with one drawn elsewhere, the next paint draws it whole.
    const auto changes = frame.isKept() ? KelvarisLum::ChangedRegion (shown, requested)
                                        : KelvarisLum::ChangedRegion::everything (requested);

    for (const auto& area : changes.getAreas())
        repaint (area);
}

juce::RectangleList<int> KelvarisLumAudioProcessorEditor::SpectrumComponent::devicePixelsOf (
    const juce::RectangleList<int>& viewAreas, const juce::AffineTransform& window) const
{
    juce::RectangleList<int> pixels;

    // Every area lies at least a unit outside what can change in it: shrunk by a hair, it
    // still holds those pixels and rounds as the framework rounds the repaint it asks for.
    for (const auto& area : viewAreas)
        pixels.add (area.toFloat().reduced (1.0f / 64.0f).transformedBy (window).getSmallestIntegerContainer());

    pixels.clipTo (frame.getArea());
    return pixels;
}

const KelvarisLum::SpectrumScene& KelvarisLumAudioProcessorEditor::SpectrumComponent::sceneToShow (
    const KelvarisLum::DevicePlacement& placement, juce::Graphics& g, juce::RectangleList<int>& pixels)
{
    // A new scene may change only pixels that this paint reaches, or the pixels on screen
    // would stop being one frame. A paint of the whole view shows the scene as it is now; a
    // paint the timer asked for shows the scene it asked with (whose changes it covers, and
    // which is there already); any other paint the current scene when its changes lie within
    // it. Else the frame stays, and the next tick asks for what changed.
    const auto clip = KelvarisLum::deviceClip (g);

    if (! clip.has_value())
        return shown;

    const auto reachedByPaint = [&] (const Scene& next)
    {
        pixels = devicePixelsOf (KelvarisLum::ChangedRegion (shown, next).getAreas(), placement.window);

        for (const auto& area : pixels)
            if (! clip->containsRectangle (placement.toContext (area)))
                return false;

        return true;
    };

    if (! clip->containsRectangle (placement.toContext (frame.getArea())) && hasRequested && requested != shown
        && reachedByPaint (requested))
        return requested;

    takeScene (current);

    if (current != shown && reachedByPaint (current))
        return current;

    return shown;
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::paint (juce::Graphics& g)
{
    const auto placement = KelvarisLum::devicePlacement (g, *this);
    const auto area = placement.has_value() ? juce::Rectangle<float> ((float) getWidth(), (float) getHeight())
                                                  .transformedBy (placement->window)
                                                  .getSmallestIntegerContainer()
                                            : juce::Rectangle<int>();

    // Where the device's pixels cannot be kept (another renderer, a view partly left of or
    // above the window's origin), the frame is drawn straight into the context.
    if (! placement.has_value() || area.isEmpty() || area.getX() < 0 || area.getY() < 0)
    {
        takeScene (current);
        frame.forget();
        backgroundCache.draw (g, *this, current.background);
        drawLayers (g, nullptr, current);
        return;
    }

    if (! frame.prepare (placement->window, area, juce::Image::RGB))
    {
        // A new place on the device's pixels: the whole frame, from the current scene. (The
        // framework repaints a view that moves or changes its size whole.)
        takeScene (shown);
        drawIntoFrame (shown, placement->window, area);
    }
    else
    {
        juce::RectangleList<int> pixels;

        if (const auto& next = sceneToShow (*placement, g, pixels); &next != &shown)
        {
            shown = next;
            drawIntoFrame (shown, placement->window, pixels);
        }
    }

    hasRequested = false;
    frame.copyOnto (g, *placement);
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawIntoFrame (const Scene& scene,
                                                                       const juce::AffineTransform& window,
                                                                       const juce::RectangleList<int>& pixels)
{
    const auto area = frame.getArea();
    // One context for all the passes: each pass is a clip of its own within it.
    juce::Graphics g (frame.getImage());

    if (pixels.containsRectangle (area))
        return drawPass (g, scene, window, area);

    // The renderer's pixels depend on where the clip's edges lie within a row: it blends the
    // first pixel of a partly covered run after a clip's left edge as a single pixel (one step
    // less than within the run), and moves what lies right of the clip onto its last column.
    // Each rectangle is drawn in a pass of its own, one column wider on either side than it
    // is, and those two columns are put back as they were afterwards.
    for (const auto& r : pixels)
    {
        const auto drawn = r.withLeft (r.getX() - 1).withRight (r.getRight() + 1).getIntersection (area);
        const auto leftMargin = drawn.withWidth (drawn.getX() < r.getX() ? 1 : 0);
        const auto rightMargin = drawn.withLeft (drawn.getRight() > r.getRight() ? drawn.getRight() - 1 : drawn.getRight());
        copyPixels (leftMargin, rightMargin, true);
        drawPass (g, scene, window, drawn);
        copyPixels (leftMargin, rightMargin, false);
    }
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::copyPixels (juce::Rectangle<int> left, juce::Rectangle<int> right,
                                                                    bool keep)
{
    juce::Image::BitmapData pixels (frame.getImage(), juce::Image::BitmapData::readWrite);
    const auto bytes = (size_t) pixels.pixelStride;
    marginPixels.resize ((size_t) (left.getHeight() + right.getHeight()) * bytes);
    auto* kept = marginPixels.data();

    for (const auto& column : { left, right })
    {
        for (int y = column.getY(); y < column.getBottom() && ! column.isEmpty(); ++y, kept += bytes)
        {
            auto* pixel = pixels.getPixelPointer (column.getX(), y);

            if (keep)
                std::memcpy (kept, pixel, bytes);
            else
                std::memcpy (pixel, kept, bytes);
        }
    }
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawPass (juce::Graphics& g, const Scene& scene,
                                                                  const juce::AffineTransform& window, juce::Rectangle<int> drawn)
{
    const juce::Graphics::ScopedSaveState pass (g);
    g.reduceClipRegion (drawn);

    if (const auto* background = backgroundCache.pixels (scene.background, window))
        background->copyOntoDevice (g, drawn);

    const juce::RectangleList<int> clip (drawn);
    const auto columns = drawn.toFloat().transformedBy (window.inverted());
    const DeviceContext device { window, clip, { columns.getX(), columns.getRight() } };
    drawLayers (g, &device, scene);
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawLayers (juce::Graphics& g,
                                                                    const DeviceContext* device,
                                                                    const Scene& scene)
{
    const auto inView = [&g, device]
    {
        if (device != nullptr)
            g.addTransform (device->toDevice);
    };

    {
        const juce::Graphics::ScopedSaveState state (g);
        inView();
        drawTrace (g, scene.input, device);
        drawTrace (g, scene.output, device);
    }

    if (scene.notes.shown)
        drawNoteGrid (g, device, scene);

    if (scene.harmonics.shown)
        drawHarmonicGrid (g, device, scene);

    const juce::Graphics::ScopedSaveState state (g);
    inView();
    drawNodes (g, device, scene);
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawTrace (juce::Graphics& g, const Scene::Trace& trace,
                                                                   const DeviceContext* device)
{
    auto first = trace.points.begin(), end = trace.points.end();

    if (device != nullptr)
    {
        // Only the part of the line whose stroke reaches the columns: the segments and joints
        // there are those of the whole line, and its ends lie two segments further out.
        const auto margin = 2.0f * KelvarisLum::ChangedRegion::strokeReach (trace.thickness);
        const auto byX = [] (juce::Point<float> p, float x) { return p.x < x; };
        first = std::lower_bound (first, end, device->columns.getStart() - margin, byX);
        end = std::lower_bound (first, end, device->columns.getEnd() + margin, byX);
        first -= std::min<long> (2, first - trace.points.begin());
        end += std::min<long> (2, trace.points.end() - end);
    }

    // A single point strokes to nothing.
    if (end - first < 2)
        return;

    // clear keeps the storage, so after the first frame building the path allocates nothing.
    tracePath.clear();
    tracePath.preallocateSpace (3 * (int) (end - first));
    tracePath.startNewSubPath (*first);

    for (auto point = first + 1; point != end; ++point)
        tracePath.lineTo (*point);

    // What Graphics::strokePath does, into a stroke path whose storage is kept as well.
    const juce::PathStrokeType stroke (trace.thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    stroke.createStrokedPath (traceStroke, tracePath, {}, g.getInternalContext().getPhysicalPixelScaleFactor());

    g.setColour (trace.colour);
    g.fillPath (traceStroke);
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawNoteGrid (juce::Graphics& g,
                                                                      const DeviceContext* device,
                                                                      const Scene& scene)
{
    const auto& look = scene.look;
    const auto alpha = look.style.noteGridAlpha;
    const auto graph = scene.graph();

    // The root, the fourth and the fifth stand out from the other scale notes.
    const NoteLine rootLine { look.mint.withAlpha (std::min (2.8f * alpha, 0.58f)), 2.0f };
    const NoteLine fourthLine { look.cyan.withAlpha (std::min (2.0f * alpha, 0.42f)), 1.35f };
    const NoteLine fifthLine { look.purple.withAlpha (std::min (2.2f * alpha, 0.46f)), 1.45f };
    const NoteLine otherLine { look.blue.withAlpha (alpha), 1.0f };

    for (int note = lowestGridNote; note <= highestGridNote; ++note)
    {
        if (! Spectrum::isNoteAllowed (note, scene.notes.root, scene.notes.scale, scene.notes.filter))
            continue;

        const auto hz = Spectrum::midiNoteFrequency (note);

        if (hz < Spectrum::kMinHz || hz > Spectrum::kMaxHz)
            continue;

        const auto pitchClass = Spectrum::pitchClassAboveRoot (note, scene.notes.root);
        const auto x = graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth());

        const auto& line = pitchClass == 0 ? rootLine : pitchClass == 5 ? fourthLine : pitchClass == 7 ? fifthLine : otherLine;

        if (device != nullptr && ! isInColumns (*device, x - line.thickness, x + line.thickness))
            continue;

        g.setColour (line.colour);

        if (device != nullptr)
            Spectrum::fillVerticalLine (g, device->clip, device->toDevice, x, line.thickness, graph);
        else
            g.drawLine (x, graph.getY(), x, graph.getBottom(), line.thickness);
    }
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawHarmonicGrid (juce::Graphics& g, const DeviceContext* device,
                                                                          const Scene& scene)
{
    const auto& style = scene.look.style;
    const auto lowest = scene.harmonics.lowestHz;
    const auto graph = scene.graph();

    if (! (lowest > 0.0f))
        return;

    const auto lineColour = scene.look.yellow.withAlpha (style.harmonicGridAlpha);
    const auto labelColour = scene.look.yellow.withAlpha (style.harmonicLabelAlpha);

    for (int harmonic = 1; harmonic <= highestDrawnHarmonic; ++harmonic)
    {
        const auto hz = (float) harmonic * lowest;

        if (hz > Spectrum::kMaxHz)
            break;

        if (hz < Spectrum::kMinHz)
            continue;

        const auto x = graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth());

        // The line and the label right of it.
        if (device != nullptr && ! isInColumns (*device, x - 1.0f, x + 26.0f))
            continue;

        g.setColour (lineColour);

        if (device == nullptr)
            Spectrum::fillVerticalGridLine (g, x, graph);
        else if (graph.getBottom() > graph.getY())
            Spectrum::fillRectangle (g, device->clip, Spectrum::gridLineRectangle (x, graph).transformedBy (device->toDevice));

        if (harmonic <= highestLabelledHarmonic)
        {
            const juce::Graphics::ScopedSaveState state (g);

            if (device != nullptr)
                g.addTransform (device->toDevice);

            g.setColour (labelColour);
            g.setFont (scene.look.harmonicLabelFont);
            g.drawText (juce::String (harmonic), juce::Rectangle<float> (x + 3.0f, graph.getY() + 3.0f, 22.0f, 13.0f),
                        juce::Justification::centredLeft, false);
        }
    }
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawNodes (juce::Graphics& g, const DeviceContext* device,
                                                                   const Scene& scene)
{
    const auto& look = scene.look;
    const auto& style = look.style;
    const Spectrum::MarkerExtent markerExtent { scene.markerReach(), style.ghostRadius, 0.5f * style.ghostLineThickness };

    for (const auto& marker : scene.nodes)
    {
        if (! marker.active)
            continue;

        const auto centre = marker.centre;
        const auto bounds = Spectrum::nodeMarkerBounds (centre, marker.ghostX, markerExtent);

        if (device != nullptr && ! isInColumns (*device, (float) bounds.getX(), (float) bounds.getRight()))
            continue;

        // The software renderer builds each fill's edge table as tall as the clip; within the
        // node's own bounds its five small shapes no longer walk the whole view's height.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (bounds);

        if (marker.hasGhost)
        {
            g.setColour (look.mint.withAlpha (style.ghostAlpha));
            fillCircle (g, { marker.ghostX, centre.y }, style.ghostRadius);
            g.drawLine (centre.x, centre.y, marker.ghostX, centre.y, style.ghostLineThickness);
        }

        const auto colour = marker.selected ? look.yellow : look.mint;

        g.setColour (colour.withAlpha (style.nodeHaloAlpha));
        fillCircle (g, centre, style.nodeHaloRadius);

        g.setColour (colour);
        fillCircle (g, centre, style.nodeRadius);

        const auto outlineRadius = style.nodeOutlineRadius;
        g.setColour (look.stroke.withAlpha (marker.selected ? style.selectedOutlineAlpha : style.nodeOutlineAlpha));
        g.drawEllipse (centre.x - outlineRadius, centre.y - outlineRadius, 2.0f * outlineRadius, 2.0f * outlineRadius,
                       style.nodeOutlineWidth);
    }
}

//============================================================================== editing
int KelvarisLumAudioProcessorEditor::SpectrumComponent::findNodeAt (juce::Point<float> position,
                                                                    juce::Rectangle<float> graph) const
{
    const auto nodes = processorRef.copyNodes();
    auto bestDistance = config.spectrumStyle.nodeHitRadius;
    int result = -1;

    for (int i = 0; i < (int) nodes.size(); ++i)
    {
        if (! nodes[(size_t) i].active)
            continue;

        const auto point = nodePoint (nodes[(size_t) i], graph);
        const auto distance = std::hypot (position.x - point.x, position.y - point.y);

        if (distance < bestDistance)
        {
            result = i;
            bestDistance = distance;
        }
    }

    return result;
}

float KelvarisLumAudioProcessorEditor::SpectrumComponent::applySnapping (float hz, bool allowHarmonic) const
{
    const auto noteSnap = isSwitchOn ("noteSnap");
    const auto harmonicSnap = isSwitchOn ("harmonicSnap");

    if (harmonicSnap && allowHarmonic)
        hz = Spectrum::snapToHarmonic (hz, processorRef.getLowestNodeFrequency());

    if (! noteSnap)
        return hz;

    return Spectrum::snapToAllowedNote (hz, choiceIndex ("rootNote"), choiceIndex ("mode"), choiceIndex ("noteGridFilter"));
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::resetDragState()
{
    dragNodeIndex = -1;
    harmonicRootIndex = -1;
    harmonicRootFrequency = 0.0f;
    harmonicMaxRatio = 1.0f;
    dragStartNodes.fill (kClearedNode);
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::beginDrag (int index)
{
    dragStartFrequency = 20.0f;
    dragStartGain = 0.0f;
    harmonicRootIndex = -1;
    harmonicRootFrequency = 0.0f;
    harmonicMaxRatio = 1.0f;
    dragStartNodes = processorRef.copyNodes();

    if (index < 0 || index >= KelvarisLumAudioProcessor::kMaxNodes)
        return;

    harmonicRootIndex = findLowestNodeIndex (dragStartNodes);

    if (harmonicRootIndex >= 0)
    {
        harmonicRootFrequency = dragStartNodes[(size_t) harmonicRootIndex].frequencyHz;

        if (harmonicRootFrequency > 0.0f)
            for (const auto& node : dragStartNodes)
                if (node.active)
                    harmonicMaxRatio = std::max (harmonicMaxRatio, node.frequencyHz / harmonicRootFrequency);
    }

    const auto& dragged = dragStartNodes[(size_t) index];

    if (dragged.active)
    {
        dragStartFrequency = dragged.frequencyHz;
        dragStartGain = dragged.gainDb;
    }
}

bool KelvarisLumAudioProcessorEditor::SpectrumComponent::isDraggingHarmonicRoot() const
{
    return isSwitchOn ("harmonicSnap") && dragNodeIndex >= 0 && dragNodeIndex == harmonicRootIndex
        && harmonicRootFrequency > 0.0f;
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto graph = getGraphBounds();
    const auto position = event.position;

    if (! (position.x >= graph.getX() && position.x < graph.getRight()
           && position.y >= graph.getY() && position.y < graph.getBottom()))
        return;

    const auto hit = findNodeAt (position, graph);

    if (event.mods.isRightButtonDown())
    {
        if (hit >= 0)
            processorRef.removeNode (hit);

        dragNodeIndex = -1;
        repaint();
        return;
    }

    if (! event.mods.isLeftButtonDown())
        return;

    if (hit >= 0)
    {
        dragNodeIndex = hit;

        {
            const juce::SpinLock::ScopedLockType lock (processorRef.nodeLock);
            processorRef.selectedNode = hit;
        }

        beginDrag (hit);
        repaint();
        return;
    }

    const auto hz = Spectrum::xToFrequency (position.x - graph.getX(), graph.getWidth());
    const auto frequency = applySnapping (hz, true);
    const auto gain = Spectrum::yToGain (position.y - graph.getY(), graph.getHeight());
    const auto index = processorRef.addNode (frequency, gain);

    dragNodeIndex = index;
    beginDrag (index);
    repaint();
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (dragNodeIndex < 0)
        return;

    const auto graph = getGraphBounds();
    const auto x = juce::jlimit (graph.getX(), graph.getRight(), event.position.x);
    const auto y = juce::jlimit (graph.getY(), graph.getBottom(), event.position.y);

    const auto shift = event.mods.isShiftDown();
    const auto alt = event.mods.isAltDown();
    const auto draggingRoot = isDraggingHarmonicRoot();

    // Shift holds the frequency and Alt the gain; both together hold neither.
    const auto frequency = (shift && ! alt)
                             ? dragStartFrequency
                             : applySnapping (Spectrum::xToFrequency (x - graph.getX(), graph.getWidth()), ! draggingRoot);
    const auto gain = (alt && ! shift) ? dragStartGain : Spectrum::yToGain (y - graph.getY(), graph.getHeight());

    if (draggingRoot)
    {
        // Every node follows the root by the same ratio, taken from the table at the drag's
        // start so that the ratios never drift; the top node is held at or below 20 kHz.
        auto upper = Spectrum::kMaxHz;

        if (harmonicMaxRatio > 1.0f)
        {
            upper = Spectrum::kMaxHz / harmonicMaxRatio;

            if (! (upper > Spectrum::kMinHz))
                upper = Spectrum::kMinHz;
        }

        const auto rootFrequency = frequency < Spectrum::kMinHz ? Spectrum::kMinHz : std::min (upper, frequency);
        const auto scale = rootFrequency / harmonicRootFrequency;

        for (int i = 0; i < (int) dragStartNodes.size(); ++i)
        {
            const auto& start = dragStartNodes[(size_t) i];

            if (start.active)
                processorRef.setNode (i, start.frequencyHz * scale, i == harmonicRootIndex ? gain : start.gainDb);
        }

        {
            const juce::SpinLock::ScopedLockType lock (processorRef.nodeLock);
            processorRef.selectedNode = harmonicRootIndex;
        }

        repaint();
        return;
    }

    if (dragNodeIndex < KelvarisLumAudioProcessor::kMaxNodes)
        processorRef.setNode (dragNodeIndex, frequency, gain);

    repaint();
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::mouseUp (const juce::MouseEvent&)
{
    resetDragState();
}
