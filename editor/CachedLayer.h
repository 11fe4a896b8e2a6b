#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace KelvarisLum
{
/** One layer of a component's drawing, kept as an image at the device's pixel resolution.

    A Layer value describes the layer completely: it is comparable with ==, draws itself with
    draw (juce::Graphics&) const in the component's coordinates reading nothing but its own
    members, and its members width and height (in component coordinates) and scale (physical
    pixels per component unit) size the image; a layer whose isOpaque is true covers every
    pixel, so its image has no alpha channel and copies faster. The image is drawn again exactly when the layer
    differs from the one it was drawn from, so it never shows a stale picture.
*/
template <typename Layer>
class CachedLayer
{
public:
    /** Draws the layer at the context's origin: renders it into the image first when it
        changed, then copies the image onto the context's physical pixels one to one. */
    void draw (juce::Graphics& g, const Layer& layer)
    {
        if (layer.width <= 0 || layer.height <= 0 || ! (layer.scale > 0.0f))
            return;

        if (! drawnFrom.has_value() || ! (*drawnFrom == layer))
        {
            render (layer);
            drawnFrom = layer;
        }

        const juce::Graphics::ScopedSaveState state (g);
        // Undoing the scale makes drawing a copy of device pixels; a position that misses the
        // pixel grid by a rounding error snaps to it rather than resampling the image.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / layer.scale));
    }

    /** How often the image has been drawn anew since construction. */
    int getRenderCount() const noexcept { return renders; }

private:
    void render (const Layer& layer)
    {
        const auto width = juce::jmax (1, juce::roundToInt ((float) layer.width * layer.scale));
        const auto height = juce::jmax (1, juce::roundToInt ((float) layer.height * layer.scale));

        if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
            image = juce::Image (Layer::isOpaque ? juce::Image::RGB : juce::Image::ARGB, width, height, true,
                                 juce::SoftwareImageType());
        else
            image.clear (image.getBounds());

        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (layer.scale));
        layer.draw (imageGraphics);
        ++renders;
    }

    std::optional<Layer> drawnFrom;
    juce::Image image;
    int renders = 0;
};
} // namespace KelvarisLum
