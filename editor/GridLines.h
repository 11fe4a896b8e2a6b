#pragma once

#include <juce_graphics/juce_graphics.h>

/** The vertical lines of the spectrum view's grids. */
namespace KelvarisLum::Spectrum
{
/** A line one pixel wide at x rounded to the pixel, over the graph's whole height; none when
    the graph has no height. */
void fillVerticalGridLine (juce::Graphics& g, float x, juce::Rectangle<float> graph);

/** The rectangle that fillVerticalGridLine fills. */
juce::Rectangle<float> gridLineRectangle (float x, juce::Rectangle<float> graph);

/** Exactly the pixels that filling `area` (device pixels) gives in a context whose clip holds
    all of it, drawn into `deviceContext`, whose clip is `clip`. The renderer blends a partly
    covered column of whole rows with one more than its coverage, but the part of it that a
    clip rectangle one row high leaves with its coverage: filled piece by piece along the
    clip's rectangles, those columns keep the weight the whole rectangle gives them. */
void fillRectangle (juce::Graphics& deviceContext, const juce::RectangleList<int>& clip, juce::Rectangle<float> area);

/** The line from (x, top) to (x, bottom) of the graph with this thickness, x not rounded:
    exactly the pixels of Graphics::drawLine in a context with the transform `toDevice`, at
    every scale, drawn into `deviceContext`, whose coordinates are those device pixels and
    whose clip is `clip`. The
    line is blended through rectangles that give each pixel the weight the line's edge table
    gives it: stroking builds an edge table as tall as the graph for every line, which made a
    grid of a hundred lines cost more than the rest of a frame. */
void fillVerticalLine (juce::Graphics& deviceContext, const juce::RectangleList<int>& clip,
                       const juce::AffineTransform& toDevice, float x, float thickness, juce::Rectangle<float> graph);
} // namespace KelvarisLum::Spectrum
