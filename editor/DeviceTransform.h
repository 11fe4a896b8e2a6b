#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace KelvarisLum
{
/** The transform from a graphics context's coordinates to its device pixels, origin and scale
    together, where the context is the framework's software renderer (every window, snapshot and
    image on the platforms this effect ships for); nothing for any other context. A picture kept
    at device pixels needs the origin as well as the scale: at a fractional scale a component's
    origin can fall between two pixels. */
std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g);

/** Where a component's drawing lands on the device's pixels, in a context that only scales and
    moves it.

    The framework paints each pass of a window's repaints into an image placed at the bounds of
    what the pass repaints, so the context's transform moves by whole pixels from one pass to
    the next. A drawing's pixels depend on more than the fraction of a pixel at which it starts
    (the renderer's arithmetic rounds differently at other distances from the origin), so what
    a component keeps at device pixels is drawn with `window`, the transform of a pass that
    repaints the whole window, and lands on the context's pixels moved by `shift`. */
struct DevicePlacement
{
    juce::AffineTransform context; // the context's own transform
    juce::AffineTransform window;  // the component in a whole repaint of its window
    juce::Point<int> shift;        // device pixel p of `window` is pixel p - shift of the context

    /** Device pixels of `window` as pixels of the context. */
    juce::Rectangle<int> toContext (juce::Rectangle<int> windowPixels) const { return windowPixels - shift; }
};

std::optional<DevicePlacement> devicePlacement (juce::Graphics& g, const juce::Component& component);

/** The device pixels the context may still change, where the renderer keeps them as a list of
    rectangles (as it does for a window's repaint and every rectangle clipped from it); nothing
    where it does not. */
std::optional<juce::RectangleList<int>> deviceClip (juce::Graphics& g);
} // namespace KelvarisLum
