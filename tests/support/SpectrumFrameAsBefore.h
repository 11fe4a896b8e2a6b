/*
 * Paints one frame of the spectrum view back to front, with every layer issued as its own call on
 * the context: panel, border, frequency and level grids, both analyser traces, the optional note
 * and harmonic lines, and the nodes. Parameters are read through their raw values, spectrum levels
 * are copied from the two analysers, and the nodes are copied under the processor's node lock. The
 * helpers share the context's colour and font. After drawing a label, each grid helper sets the
 * colour back, so the next line uses the colour that paint() or the helper chose.
 */
#pragma once

#include "editor/SpectrumMapping.h"
#include "editor/ValueFormat.h"
#include "gui/GuiConfig.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

/** The spectrum view's frame exactly as the view drew it before it kept anything between
    paints: every shape through the framework's plain calls, nothing cached, the note lines
    stroked, the view transparent over the editor's background. The cached view's pixel
    tests compare against it, and the frame benchmark times it beside the cached frame. */
namespace KelvarisLumTesting
{
namespace Spectrum = KelvarisLum::Spectrum;

class SpectrumFrameAsBefore
{
public:
    SpectrumFrameAsBefore (KelvarisLumAudioProcessor& p, const KelvarisLum::GuiConfig& c) : processor (p), config (c) {}

    /** One frame of a view of this size, drawn at the context's origin over what lies beneath. */
    void paint (juce::Graphics& g, int viewWidth, int viewHeight) const
    {
        const auto& style = config.spectrumStyle;
        const auto width = (float) viewWidth;
        const auto height = (float) viewHeight;
        const auto graph = Spectrum::graphRectangle (width, height, style.graphPaddingX, style.graphPaddingY);

        // The gradient runs diagonally from the panel colour at the top-left corner to the strong
        // panel colour at the bottom-right.
        g.setGradientFill (juce::ColourGradient (config.colour ("panel"), 0.0f, 0.0f, config.colour ("panelStrong"), width, height, false));
        g.fillRoundedRectangle (juce::Rectangle<float> (width, height), style.panelRadius);

        g.setColour (config.colour ("border"));
        // Insetting by half a pixel keeps a stroke centred on the edge inside the view. The clamps
        // give a zero-sized rectangle instead of a negative one when the view is under one pixel
        // across.
        g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, std::max (0.0f, width - 1.0f), std::max (0.0f, height - 1.0f)),
                                style.panelRadius, style.borderWidth);

        // The frequency and level grids draw their lines with this font and grid colour without
        // setting them again.
        g.setFont (config.gridLabelFont.toFontOptions());
        g.setColour (config.colour ("grid"));

        drawFrequencyGrid (g, graph);
        drawLevelGrid (g, graph);
        drawTraces (g, graph);

        if (isSwitchOn ("noteSnap"))
            drawNoteGrid (g, graph);

        if (isSwitchOn ("harmonicSnap"))
            drawHarmonicGrid (g, graph);

        drawNodes (g, graph);
    }

private:
    bool isSwitchOn (const char* id) const
    {
        // A missing parameter reads as off instead of failing.
        const auto* value = processor.parameters.getRawParameterValue (id);
        return value != nullptr && value->load() > 0.5f;
    }

    // Choice parameters hold their index as a float, so it is rounded. A missing parameter gives
    // index 0.
    int choiceIndex (const char* id) const
    {
        const auto* value = processor.parameters.getRawParameterValue (id);
        return value != nullptr ? juce::roundToInt (value->load()) : 0;
    }

    static void fillVerticalLine (juce::Graphics& g, float x, juce::Rectangle<float> graph)
    {
        // A graph with no height draws nothing. x is rounded so the one-pixel line starts on a
        // whole-pixel column.
        if (graph.getBottom() > graph.getY())
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (x), graph.getY(), 1.0f, graph.getHeight()));
    }

    static void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    void drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> graph) const
    {
        for (const auto hz : { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f })
        {
            const auto x = graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth());
            fillVerticalLine (g, x, graph);

            g.setColour (config.colour ("muted").withAlpha (config.spectrumStyle.gridLabelAlpha));
            // Each label sits 3 px right of its line, in a 13 px band ending 3 px above the
            // graph's bottom.
            g.drawText (KelvarisLum::ValueFormat::formatHz (hz), juce::Rectangle<float> (x + 3.0f, graph.getBottom() - 16.0f, 58.0f, 13.0f),
                        juce::Justification::centredLeft, false);
            g.setColour (config.colour ("grid"));
        }
    }

    void drawLevelGrid (juce::Graphics& g, juce::Rectangle<float> graph) const
    {
        for (const auto db : { -24.0f, -12.0f, 0.0f, 12.0f, 24.0f })
        {
            const auto y = graph.getY() + Spectrum::gainToY (db, graph.getHeight());

            // A graph with no width gets no line, but its label is still drawn.
            if (graph.getWidth() > 0.0f)
                g.fillRect (juce::Rectangle<float> (graph.getX(), (float) juce::roundToInt (y), graph.getWidth(), 1.0f));

            g.setColour (config.colour ("muted").withAlpha (config.spectrumStyle.gridLabelAlpha));
            // The label's box ends 1 px above the line, so the text sits just over it.
            g.drawText (KelvarisLum::ValueFormat::formatDb (db), juce::Rectangle<float> (graph.getX() + 4.0f, y - 14.0f, 54.0f, 13.0f),
                        juce::Justification::centredLeft, false);
            g.setColour (config.colour ("grid"));
        }
    }

    void drawTraces (juce::Graphics& g, juce::Rectangle<float> graph) const
    {
        const auto& style = config.spectrumStyle;
        std::vector<float> inputLevels, outputLevels;

        // Levels are copied into fresh local vectors on every paint.
        processor.copySpectrumDb (processor.inputAnalyzer, inputLevels);
        processor.copySpectrumDb (processor.outputAnalyzer, outputLevels);

        drawTrace (g, graph, inputLevels, config.colour ("cyan").withAlpha (style.inputTraceAlpha), style.inputTraceThickness);
        drawTrace (g, graph, outputLevels, config.colour ("yellow").withAlpha (style.outputTraceAlpha), style.outputTraceThickness);
    }

    void drawTrace (juce::Graphics& g, juce::Rectangle<float> graph, const std::vector<float>& levels, juce::Colour colour,
                    float thickness) const
    {
        // Three levels or fewer draw no trace.
        if (levels.size() <= 3)
            return;

        // Bin k lies at k times the sample rate over the FFT size. At 48000 Hz with an FFT size of
        // 2048, bin 10 is at 234.375 Hz.
        const auto binHz = (float) processor.currentSampleRate.load() * (1.0f / (float) KelvarisLumAudioProcessor::kFftSize);
        juce::Path path;
        bool started = false;

        // Bin 0 (0 Hz) is skipped, and bins outside the axis range are dropped, so the path only
        // joins the bins that are on the axis.
        for (size_t k = 1; k < levels.size(); ++k)
        {
            const auto hz = (float) k * binHz;

            if (hz < Spectrum::kMinHz || hz > Spectrum::kMaxHz)
                continue;

            const juce::Point<float> point (graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth()),
                                            graph.getBottom() - Spectrum::traceLevelProportion (levels[k]) * graph.getHeight());

            // The first bin in range starts the subpath, and every later one extends it.
            if (started)
                path.lineTo (point);
            else
                path.startNewSubPath (point);

            started = true;
        }

        g.setColour (colour);
        // The trace uses mitered joins and butt caps.
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    void drawNoteGrid (juce::Graphics& g, juce::Rectangle<float> graph) const
    {
        const auto alpha = config.spectrumStyle.noteGridAlpha;
        // The root is read once per frame, but mode and filter are read again for every note.
        const auto root = choiceIndex ("rootNote");

        // Notes 12 to 131 are tried. The allowed-note filter and the axis range decide which are
        // drawn.
        for (int note = 12; note <= 131; ++note)
        {
            if (! Spectrum::isNoteAllowed (note, root, choiceIndex ("mode"), choiceIndex ("noteGridFilter")))
                continue;

            const auto hz = Spectrum::midiNoteFrequency (note);

            if (hz < Spectrum::kMinHz || hz > Spectrum::kMaxHz)
                continue;

            const auto pitchClass = Spectrum::pitchClassAboveRoot (note, root);
            const auto x = graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth());

            // The root gets the widest, brightest line, pitch classes 5 and 7 come next, and all
            // others get the base alpha. Each boost is capped: with an alpha of 0.25 the root asks
            // for 0.7 and is held at 0.58.
            if (pitchClass == 0)
            {
                g.setColour (config.colour ("mint").withAlpha (std::min (2.8f * alpha, 0.58f)));
                g.drawLine (x, graph.getY(), x, graph.getBottom(), 2.0f);
            }
            else if (pitchClass == 5)
            {
                g.setColour (config.colour ("cyan").withAlpha (std::min (2.0f * alpha, 0.42f)));
                g.drawLine (x, graph.getY(), x, graph.getBottom(), 1.35f);
            }
            else if (pitchClass == 7)
            {
                g.setColour (config.colour ("purple").withAlpha (std::min (2.2f * alpha, 0.46f)));
                g.drawLine (x, graph.getY(), x, graph.getBottom(), 1.45f);
            }
            else
            {
                g.setColour (config.colour ("blue").withAlpha (alpha));
                g.drawLine (x, graph.getY(), x, graph.getBottom(), 1.0f);
            }
        }
    }

    void drawHarmonicGrid (juce::Graphics& g, juce::Rectangle<float> graph) const
    {
        const auto& style = config.spectrumStyle;
        const auto lowest = processor.getLowestNodeFrequency();

        // The negated test also rejects zero, negative values and NaN.
        if (! (lowest > 0.0f))
            return;

        g.setColour (config.colour ("yellow").withAlpha (style.harmonicGridAlpha));

        // Harmonics grow with their number because the lowest frequency is positive. The first one
        // above the axis ends the loop, and ones below the axis are skipped.
        for (int harmonic = 1; harmonic <= 64; ++harmonic)
        {
            const auto hz = (float) harmonic * lowest;

            if (hz > Spectrum::kMaxHz)
                break;

            if (hz < Spectrum::kMinHz)
                continue;

            const auto x = graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth());
            fillVerticalLine (g, x, graph);

            // Only harmonics 1 to 12 get a number. The harmonic font set here stays on the context
            // after this method returns.
            if (harmonic <= 12)
            {
                g.setColour (config.colour ("yellow").withAlpha (style.harmonicLabelAlpha));
                g.setFont (config.harmonicLabelFont.toFontOptions());
                g.drawText (juce::String (harmonic), juce::Rectangle<float> (x + 3.0f, graph.getY() + 3.0f, 22.0f, 13.0f),
                            juce::Justification::centredLeft, false);
                g.setColour (config.colour ("yellow").withAlpha (style.harmonicGridAlpha));
            }
        }
    }

    void drawNodes (juce::Graphics& g, juce::Rectangle<float> graph) const
    {
        const auto& style = config.spectrumStyle;
        KelvarisLumAudioProcessor::NodeArray nodes;
        int selected = -1;

        {
            // The slots and the selection are copied together under the lock, so drawing uses a
            // consistent pair without holding the lock.
            const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
            nodes = processor.nodes;
            selected = processor.selectedNode;
        }

        for (int i = 0; i < (int) nodes.size(); ++i)
        {
            const auto& node = nodes[(size_t) i];

            if (! node.active)
                continue;

            const juce::Point<float> centre (graph.getX() + Spectrum::frequencyToX (node.frequencyHz, graph.getWidth()),
                                             graph.getY() + Spectrum::gainToY (node.gainDb, graph.getHeight()));
            // The ghost marks the node's effective frequency at the node's own height. It is
            // drawn, with a joining line, only when it lies more than 1 px from the node.
            const auto ghostX = graph.getX() + Spectrum::frequencyToX (processor.getEffectiveNodeFrequency (node, i, true), graph.getWidth());

            if (std::abs (ghostX - centre.x) > 1.0f)
            {
                g.setColour (config.colour ("mint").withAlpha (style.ghostAlpha));
                fillCircle (g, { ghostX, centre.y }, style.ghostRadius);
                g.drawLine (centre.x, centre.y, ghostX, centre.y, style.ghostLineThickness);
            }

            const auto isSelected = i == selected;
            // The selected node is yellow and every other active node is mint. Its halo, body and
            // outline are drawn in that order.
            const auto colour = config.colour (isSelected ? "yellow" : "mint");

            g.setColour (colour.withAlpha (style.nodeHaloAlpha));
            fillCircle (g, centre, style.nodeHaloRadius);

            g.setColour (colour);
            fillCircle (g, centre, style.nodeRadius);

            const auto r = style.nodeOutlineRadius;
            // The outline alpha is the only part of the outline that changes with selection.
            g.setColour (config.colour ("stroke").withAlpha (isSelected ? style.selectedOutlineAlpha : style.nodeOutlineAlpha));
            g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, style.nodeOutlineWidth);
        }
    }

    KelvarisLumAudioProcessor& processor;
    const KelvarisLum::GuiConfig& config;
};
} // namespace KelvarisLumTesting
