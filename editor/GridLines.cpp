#include "GridLines.h"

namespace KelvarisLum::Spectrum
{
void fillVerticalGridLine (juce::Graphics& g, float x, juce::Rectangle<float> graph)
{
    if (graph.getBottom() > graph.getY())
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (x), graph.getY(), 1.0f, graph.getHeight()));
}

void fillVerticalLine (juce::Graphics& g, float x, float thickness, juce::Rectangle<float> graph)
{
    if (graph.getBottom() > graph.getY() && thickness > 0.0f)
        g.fillRect (juce::Rectangle<float> (x - 0.5f * thickness, graph.getY(), thickness, graph.getHeight()));
}
} // namespace KelvarisLum::Spectrum
