#pragma once

#include "DeviceTransform.h"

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

    The image holds exactly the pixels that drawing the layer into the context would give, at
    every scale: it is drawn with the context's own transform, origin included (at a fractional
    scale the origin can fall between two device pixels), then copied onto the device pixels one
    to one. It is drawn again exactly when the layer or that transform differs from the one it
    was drawn with, so it never shows a stale picture. Where the context cannot say where its
    device pixels lie, turns or shears them, or puts the layer left of or above its origin, the
    layer is drawn directly.
*/
template <typename Layer>
class CachedLayer
{
public:
    /** Draws the layer at the context's origin. */
    void draw (juce::Graphics& g, const Layer& layer)
    {
        if (layer.width <= 0 || layer.height <= 0)
            return;

        const auto device = deviceTransform (g);

        if (! device.has_value() || ! isScaleAndTranslation (*device))
        {
            layer.draw (g);
            return;
        }

        // The device pixels the layer touches. None may lie left of or above the device's own
        // origin, where no image pixel has the same coordinates.
        const auto area = juce::Rectangle<float> ((float) layer.width, (float) layer.height)
                              .transformedBy (*device)
                              .getSmallestIntegerContainer();

        if (area.getX() < 0 || area.getY() < 0)
        {
            layer.draw (g);
            return;
        }

        if (! drawnFrom.has_value() || ! (drawnFrom->layer == layer) || drawnFrom->transform != *device)
        {
            render (layer, *device, area);
            drawnFrom = Drawn { layer, *device };
        }

        const juce::Graphics::ScopedSaveState state (g);
        // Undoing the context's transform makes drawing a copy of device pixels; a position that
        // misses the pixel grid by a rounding error snaps to it rather than resampling the image.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (picture, juce::AffineTransform::translation (area.getPosition().toFloat())
                                             .followedBy (device->inverted()));
    }

    /** How often the image has been drawn anew since construction. */
    int getRenderCount() const noexcept { return renders; }

private:
    struct Drawn
    {
        Layer layer;
        juce::AffineTransform transform;
    };

    static bool isScaleAndTranslation (const juce::AffineTransform& t)
    {
        return t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 > 0.0f && t.mat11 > 0.0f;
    }

    /** Draws the layer into the image with the context's own transform: pixel (x, y) of the
        image is device pixel (x, y), so every coordinate the renderer works out is the same
        number as when the layer is drawn directly (a shift by whole pixels would change the
        rounding of some). Only the layer's area is drawn, and only its pages of memory used. */
    void render (const Layer& layer, const juce::AffineTransform& device, juce::Rectangle<int> area)
    {
        if (image.isNull() || image.getWidth() != area.getRight() || image.getHeight() != area.getBottom())
            image = juce::Image (Layer::isOpaque ? juce::Image::RGB : juce::Image::ARGB, area.getRight(), area.getBottom(),
                                 false, juce::SoftwareImageType());

        image.clear (area);

        {
            juce::Graphics imageGraphics (image);
            imageGraphics.reduceClipRegion (area);
            imageGraphics.addTransform (device);
            layer.draw (imageGraphics);
        }

        picture = image.getClippedImage (area);
        ++renders;
    }

    std::optional<Drawn> drawnFrom;
    juce::Image image, picture;
    int renders = 0;
};
} // namespace KelvarisLum
