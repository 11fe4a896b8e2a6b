/*
 * Describes and draws the spectrum view's static backdrop. describe copies every colour, font and
 * style number that draw reads out of the GuiConfig, so two equal values paint identical pixels
 * and a cached picture stays valid while the description is unchanged. draw fills the whole
 * context with the editor background, then paints the panel gradient, the border, and the
 * frequency and level grids with their labels.
 */
#include "SpectrumBackground.h"

#include "GridLines.h"
#include "SpectrumMapping.h"
#include "ValueFormat.h"

#include <tuple>

namespace KelvarisLum
{
namespace
{
// Vertical grid lines, in Hz, each labelled with formatHz.
constexpr float gridFrequencies[] { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
// Horizontal level lines, in dB.
constexpr float gridGains[] { -24.0f, -12.0f, 0.0f, 12.0f, 24.0f };

// Must list every member that draw reads; a member left out would let two different backgrounds
// compare equal and keep a stale picture.
auto asTuple (const SpectrumBackground& b)
{
    return std::tie (b.width, b.height, b.surround, b.panel, b.panelStrong, b.border, b.grid, b.muted, b.labelFont,
                     b.panelRadius, b.borderWidth, b.graphPaddingX, b.graphPaddingY, b.gridLabelAlpha);
}
} // namespace

SpectrumBackground SpectrumBackground::describe (const GuiConfig& config, int width, int height)
{
    const auto& style = config.spectrumStyle;
    SpectrumBackground b;

    b.width = width;
    b.height = height;
    b.surround = config.colour ("background");
    b.panel = config.colour ("panel");
    b.panelStrong = config.colour ("panelStrong");
    b.border = config.colour ("border");
    b.grid = config.colour ("grid");
    b.muted = config.colour ("muted");
    b.labelFont = config.gridLabelFont.toFontOptions();
    b.panelRadius = style.panelRadius;
    b.borderWidth = style.borderWidth;
    b.graphPaddingX = style.graphPaddingX;
    b.graphPaddingY = style.graphPaddingY;
    b.gridLabelAlpha = style.gridLabelAlpha;
    return b;
}

bool SpectrumBackground::operator== (const SpectrumBackground& other) const
{
    return asTuple (*this) == asTuple (other);
}

void SpectrumBackground::draw (juce::Graphics& g) const
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto graph = Spectrum::graphRectangle (w, h, graphPaddingX, graphPaddingY);
    const auto labelColour = muted.withAlpha (gridLabelAlpha);

    // What the editor painted under the corners when the view let its background show through;
    // all of it, where the view's edges fall between device pixels too.
    g.fillAll (surround);

    // The gradient runs from panel at the top-left corner to panelStrong at the bottom-right
    // corner.
    g.setGradientFill (juce::ColourGradient (panel, 0.0f, 0.0f, panelStrong, w, h, false));
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, w, h), panelRadius);

    g.setColour (border);
    // Inset by half a unit, so a one-unit border covers exactly the outermost row and column;
    // std::max keeps the size non-negative for views under one unit.
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f)),
                            panelRadius, borderWidth);

    g.setFont (labelFont);

    for (const auto hz : gridFrequencies)
    {
        const auto x = graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth());

        g.setColour (grid);
        Spectrum::fillVerticalGridLine (g, x, graph);

        g.setColour (labelColour);
        // The label sits 3 units right of its line in a 58×13 box ending 3 units above the graph's
        // bottom, and is not ellipsised.
        g.drawText (ValueFormat::formatHz (hz), juce::Rectangle<float> (x + 3.0f, graph.getBottom() - 16.0f, 58.0f, 13.0f),
                    juce::Justification::centredLeft, false);
    }

    for (const auto db : gridGains)
    {
        const auto y = graph.getY() + Spectrum::gainToY (db, graph.getHeight());

        g.setColour (grid);

        // One unit tall at the rounded y, so the line covers a whole row instead of blending over
        // two; skipped when the graph has no width.
        if (graph.getWidth() > 0.0f)
            g.fillRect (juce::Rectangle<float> (graph.getX(), (float) juce::roundToInt (y), graph.getWidth(), 1.0f));

        g.setColour (labelColour);
        // The label sits just above its line: its 13-unit box ends one unit above y.
        g.drawText (ValueFormat::formatDb (db), juce::Rectangle<float> (graph.getX() + 4.0f, y - 14.0f, 54.0f, 13.0f),
                    juce::Justification::centredLeft, false);
    }
}

} // namespace KelvarisLum
