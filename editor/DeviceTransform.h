#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace KelvarisLum
{
/** The transform from a graphics context's coordinates to its device pixels, origin and scale
    together, where the context is the framework's software renderer (every window, snapshot and
    image on the platforms this effect ships for); nothing for any other context. A picture kept
    at device pixels needs the origin as well as the scale: at a fractional scale a component's
    origin can fall between two pixels. */
std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g);
} // namespace KelvarisLum
