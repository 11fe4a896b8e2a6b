#pragma once

#include "DevicePixels.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace KelvarisLum
{
/** One layer of a component's drawing, kept as an image of the device pixels it covers.

    A Layer value describes the layer completely: it is comparable with ==, draws itself with
    draw (juce::Graphics&) const in the component's coordinates reading nothing but its own
    members, and its members width and height (in component coordinates) give its extent; a
    layer whose isOpaque is true paints every device pixel of its extent, so its image has no
    alpha channel and copies faster.

    The image holds exactly the pixels that drawing the layer in a whole repaint of the window
    gives, at every scale (DevicePixels). It is drawn again exactly when the layer, or the place
    of the layer on the window's device pixels, differs from the one it was drawn for: never
    because the framework paints a pass whose image lies elsewhere, so it never shows a stale
    picture and never draws an unchanged one twice.
*/
template <typename Layer>
class CachedLayer
{
public:
    /** The layer's pixels where `window` puts them (a transform that only scales and moves);
        nothing where the layer would lie left of or above the window's origin, where no image
        pixel has the same coordinates. */
    const DevicePixels* pixels (const Layer& layer, const juce::AffineTransform& window)
    {
        if (layer.width <= 0 || layer.height <= 0)
            return nullptr;

        const auto area = juce::Rectangle<float> ((float) layer.width, (float) layer.height)
                              .transformedBy (window)
                              .getSmallestIntegerContainer();

        if (area.getX() < 0 || area.getY() < 0)
            return nullptr;

        if (! cache.prepare (window, area, Layer::isOpaque ? juce::Image::RGB : juce::Image::ARGB)
            || ! (drawnFrom.has_value() && *drawnFrom == layer))
        {
            render (layer, window, area);
            drawnFrom = layer;
        }

        return &cache;
    }

    /** Draws the layer at the component's origin in the context; directly where the context
        cannot say where its device pixels lie, or turns or shears them. */
    void draw (juce::Graphics& g, const juce::Component& component, const Layer& layer)
    {
        if (const auto placement = devicePlacement (g, component))
            if (const auto* kept = pixels (layer, placement->window))
                return kept->copyOnto (g, *placement);

        layer.draw (g);
    }

    /** How often the image has been drawn anew since construction. */
    int getRenderCount() const noexcept { return renders; }

private:
    /** Only the layer's area is drawn, and only its pages of memory used. */
    void render (const Layer& layer, const juce::AffineTransform& window, juce::Rectangle<int> area)
    {
        auto& image = cache.getImage();
        image.clear (area);

        {
            juce::Graphics imageGraphics (image);
            imageGraphics.reduceClipRegion (area);
            imageGraphics.addTransform (window);
            layer.draw (imageGraphics);
        }

        ++renders;
    }

    DevicePixels cache;
    std::optional<Layer> drawnFrom;
    int renders = 0;
};
} // namespace KelvarisLum
