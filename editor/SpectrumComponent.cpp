#include "SpectrumComponent.h"

#include "GridLines.h"
#include "NodeMarkerBounds.h"
#include "SpectrumMapping.h"

#include <algorithm>
#include <cmath>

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
void KelvarisLumAudioProcessorEditor::SpectrumComponent::paint (juce::Graphics& g)
{
    const auto graph = getGraphBounds();
    backgroundCache.draw (g, KelvarisLum::SpectrumBackground::describe (config, getWidth(), getHeight()));

    drawTraces (g, graph);

    if (isSwitchOn ("noteSnap"))
        drawNoteGrid (g, graph);

    if (isSwitchOn ("harmonicSnap"))
        drawHarmonicGrid (g, graph);

    drawNodes (g, graph);
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawTraces (juce::Graphics& g, juce::Rectangle<float> graph)
{
    const auto& style = config.spectrumStyle;

    processorRef.copySpectrumDb (processorRef.inputAnalyzer, inputLevels);
    processorRef.copySpectrumDb (processorRef.outputAnalyzer, outputLevels);

    drawTrace (g, graph, inputLevels, config.colour ("cyan").withAlpha (style.inputTraceAlpha), style.inputTraceThickness);
    drawTrace (g, graph, outputLevels, config.colour ("yellow").withAlpha (style.outputTraceAlpha), style.outputTraceThickness);
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawTrace (juce::Graphics& g, juce::Rectangle<float> graph,
                                                                   const std::vector<float>& levels,
                                                                   juce::Colour colour, float thickness)
{
    if (levels.size() <= 3)
        return;

    const auto binHz = (float) processorRef.currentSampleRate.load() * (1.0f / (float) KelvarisLumAudioProcessor::kFftSize);
    bool started = false;

    // clear keeps the storage, so after the first frame building the path allocates nothing.
    tracePath.clear();
    tracePath.preallocateSpace (3 * (int) levels.size());

    for (size_t k = 1; k < levels.size(); ++k)
    {
        const auto hz = (float) k * binHz;

        if (hz < Spectrum::kMinHz || hz > Spectrum::kMaxHz)
            continue;

        const juce::Point<float> point (graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth()),
                                        graph.getBottom() - Spectrum::traceLevelProportion (levels[k]) * graph.getHeight());

        if (started)
        {
            tracePath.lineTo (point);
        }
        else
        {
            tracePath.startNewSubPath (point);
            started = true;
        }
    }

    // What Graphics::strokePath does, into a stroke path whose storage is kept as well.
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    stroke.createStrokedPath (traceStroke, tracePath, {}, g.getInternalContext().getPhysicalPixelScaleFactor());

    g.setColour (colour);
    g.fillPath (traceStroke);
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawNoteGrid (juce::Graphics& g, juce::Rectangle<float> graph)
{
    const auto alpha = config.spectrumStyle.noteGridAlpha;
    const auto root = choiceIndex ("rootNote");
    const auto scale = choiceIndex ("mode");
    const auto filter = choiceIndex ("noteGridFilter");

    // The root, the fourth and the fifth stand out from the other scale notes.
    const NoteLine rootLine { config.colour ("mint").withAlpha (std::min (2.8f * alpha, 0.58f)), 2.0f };
    const NoteLine fourthLine { config.colour ("cyan").withAlpha (std::min (2.0f * alpha, 0.42f)), 1.35f };
    const NoteLine fifthLine { config.colour ("purple").withAlpha (std::min (2.2f * alpha, 0.46f)), 1.45f };
    const NoteLine otherLine { config.colour ("blue").withAlpha (alpha), 1.0f };

    for (int note = lowestGridNote; note <= highestGridNote; ++note)
    {
        if (! Spectrum::isNoteAllowed (note, root, scale, filter))
            continue;

        const auto hz = Spectrum::midiNoteFrequency (note);

        if (hz < Spectrum::kMinHz || hz > Spectrum::kMaxHz)
            continue;

        const auto pitchClass = Spectrum::pitchClassAboveRoot (note, root);
        const auto x = graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth());

        const auto& line = pitchClass == 0 ? rootLine : pitchClass == 5 ? fourthLine : pitchClass == 7 ? fifthLine : otherLine;

        g.setColour (line.colour);
        Spectrum::fillVerticalLine (g, x, line.thickness, graph);
    }
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawHarmonicGrid (juce::Graphics& g, juce::Rectangle<float> graph)
{
    const auto& style = config.spectrumStyle;
    const auto lowest = processorRef.getLowestNodeFrequency();

    if (! (lowest > 0.0f))
        return;

    g.setColour (config.colour ("yellow").withAlpha (style.harmonicGridAlpha));

    for (int harmonic = 1; harmonic <= highestDrawnHarmonic; ++harmonic)
    {
        const auto hz = (float) harmonic * lowest;

        if (hz > Spectrum::kMaxHz)
            break;

        if (hz < Spectrum::kMinHz)
            continue;

        const auto x = graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth());
        Spectrum::fillVerticalGridLine (g, x, graph);

        if (harmonic <= highestLabelledHarmonic)
        {
            g.setColour (config.colour ("yellow").withAlpha (style.harmonicLabelAlpha));
            g.setFont (config.harmonicLabelFont.toFontOptions());
            g.drawText (juce::String (harmonic), juce::Rectangle<float> (x + 3.0f, graph.getY() + 3.0f, 22.0f, 13.0f),
                        juce::Justification::centredLeft, false);
            g.setColour (config.colour ("yellow").withAlpha (style.harmonicGridAlpha));
        }
    }
}

void KelvarisLumAudioProcessorEditor::SpectrumComponent::drawNodes (juce::Graphics& g, juce::Rectangle<float> graph)
{
    const auto& style = config.spectrumStyle;
    NodeArray nodes;
    int selected = -1;

    {
        const juce::SpinLock::ScopedLockType lock (processorRef.nodeLock);
        nodes = processorRef.nodes;
        selected = processorRef.selectedNode;
    }

    // One rule for every node of the frame, from the same snapshot.
    const NodeFrequencyRule soundingFrequency (
        processorRef.currentNodeFrequencyInputs (KelvarisLumAudioProcessor::lowestActiveFrequency (nodes)));

    const Spectrum::MarkerExtent markerExtent { std::max ({ style.nodeHaloRadius, style.nodeRadius,
                                                            style.nodeOutlineRadius + 0.5f * style.nodeOutlineWidth }),
                                                style.ghostRadius, 0.5f * style.ghostLineThickness };

    for (int i = 0; i < (int) nodes.size(); ++i)
    {
        const auto& node = nodes[(size_t) i];

        if (! node.active)
            continue;

        const auto centre = nodePoint (node, graph);

        // Where the node really sounds once spread, offsets and detune are applied.
        const auto effectiveHz = soundingFrequency (node.frequencyHz, i, true);
        const auto ghostX = graph.getX() + Spectrum::frequencyToX (effectiveHz, graph.getWidth());
        const auto hasGhost = std::abs (ghostX - centre.x) > 1.0f;

        // The software renderer builds each fill's edge table as tall as the clip; within the
        // node's own bounds its five small shapes no longer walk the whole view's height.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (Spectrum::nodeMarkerBounds (centre, hasGhost ? ghostX : centre.x, markerExtent));

        if (hasGhost)
        {
            g.setColour (config.colour ("mint").withAlpha (style.ghostAlpha));
            fillCircle (g, { ghostX, centre.y }, style.ghostRadius);
            g.drawLine (centre.x, centre.y, ghostX, centre.y, style.ghostLineThickness);
        }

        const auto isSelected = i == selected;
        const auto colour = config.colour (isSelected ? "yellow" : "mint");

        g.setColour (colour.withAlpha (style.nodeHaloAlpha));
        fillCircle (g, centre, style.nodeHaloRadius);

        g.setColour (colour);
        fillCircle (g, centre, style.nodeRadius);

        const auto outlineRadius = style.nodeOutlineRadius;
        g.setColour (config.colour ("stroke").withAlpha (isSelected ? style.selectedOutlineAlpha : style.nodeOutlineAlpha));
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
