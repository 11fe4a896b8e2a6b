#pragma once

#include <juce_graphics/juce_graphics.h>

#include "gui/GuiConfig.h"

namespace KelvarisLum
{
/** What the spectrum view draws under its traces, and everything that drawing depends on: the
    editor's background at the panel's rounded corners, the panel's gradient and border, and
    the frequency and level grids with their labels. It covers the view's whole area.

    draw reads nothing but these members, so a picture drawn from one value stays right for as
    long as the view would describe itself with an equal value.
*/
struct SpectrumBackground
{
    int width = 0;
    int height = 0;

    // surround: the editor's background, which shows at the rounded corners.
    juce::Colour surround, panel, panelStrong, border, grid, muted;
    juce::Font labelFont;
    float panelRadius = 0.0f;
    float borderWidth = 0.0f;
    float graphPaddingX = 0.0f;
    float graphPaddingY = 0.0f;
    float gridLabelAlpha = 0.0f;

    /** The background of a view of this size with this description. */
    static SpectrumBackground describe (const GuiConfig& config, int width, int height);

    /** Every pixel of the view is drawn opaque, so a picture of it needs no alpha channel. */
    static constexpr bool isOpaque = true;

    /** The editor's background over every pixel the context lets it reach, then the panel fill,
        border, frequency grid and labels, level grid and labels, in this order. */
    void draw (juce::Graphics& g) const;

    bool operator== (const SpectrumBackground& other) const;
    bool operator!= (const SpectrumBackground& other) const { return ! (*this == other); }
};
} // namespace KelvarisLum
