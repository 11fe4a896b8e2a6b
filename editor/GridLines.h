#pragma once

#include <juce_graphics/juce_graphics.h>

/** The vertical lines of the spectrum view's grids. */
namespace KelvarisLum::Spectrum
{
/** A line one pixel wide at x rounded to the pixel, over the graph's whole height; none when
    the graph has no height. */
void fillVerticalGridLine (juce::Graphics& g, float x, juce::Rectangle<float> graph);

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
