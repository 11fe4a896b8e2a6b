#include "DevicePixels.h"

namespace KelvarisLum
{
bool DevicePixels::prepare (const juce::AffineTransform& window, juce::Rectangle<int> newArea,
                            juce::Image::PixelFormat format)
{
    if (placedFor.has_value() && *placedFor == window && newArea == area && image.getFormat() == format)
        return true;

    if (image.isNull() || image.getFormat() != format || image.getWidth() != newArea.getRight()
        || image.getHeight() != newArea.getBottom())
        image = juce::Image (format, newArea.getRight(), newArea.getBottom(), false, juce::SoftwareImageType());

    area = newArea;
    picture = image.getClippedImage (area);
    placedFor = window;
    return false;
}

void DevicePixels::copyOnto (juce::Graphics& g, const DevicePlacement& placement) const
{
    const auto onContext = placement.toContext (area);
    const auto copy = [&] (juce::Rectangle<int> part)
    {
        const juce::Graphics::ScopedSaveState state (g);
        // Undoing the context's transform makes drawing a copy of device pixels; a position that
        // misses the pixel grid by a rounding error snaps to it rather than resampling the image.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (image.getClippedImage (part + placement.shift),
                                juce::AffineTransform::translation (part.getPosition().toFloat())
                                    .followedBy (placement.context.inverted()));
    };

    // The renderer copies an image through an edge table of the image's whole area cut down to
    // the clip, which costs more than the copy where the clip holds many small rectangles:
    // each of them is copied on its own.
    if (const auto clip = deviceClip (g))
    {
        for (const auto& r : *clip)
            if (const auto part = r.getIntersection (onContext); ! part.isEmpty())
                copy (part);

        return;
    }

    copy (onContext);
}

void DevicePixels::copyOntoDevice (juce::Graphics& deviceContext, juce::Rectangle<int> part) const
{
    // Only the part: the renderer copies through an edge table of the whole image cut down to
    // the clip.
    const auto copied = part.getIntersection (area);

    if (copied.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState state (deviceContext);
    deviceContext.setOpacity (1.0f);
    deviceContext.drawImageAt (image.getClippedImage (copied), copied.getX(), copied.getY());
}
} // namespace KelvarisLum
