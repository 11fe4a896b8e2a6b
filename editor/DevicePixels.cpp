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
    const juce::Graphics::ScopedSaveState state (g);
    // Undoing the context's transform makes drawing a copy of device pixels; a position that
    // misses the pixel grid by a rounding error snaps to it rather than resampling the image.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (picture, juce::AffineTransform::translation (placement.toContext (area).getPosition().toFloat())
                                         .followedBy (placement.context.inverted()));
}

void DevicePixels::copyOntoDevice (juce::Graphics& deviceContext) const
{
    const juce::Graphics::ScopedSaveState state (deviceContext);
    deviceContext.setOpacity (1.0f);
    deviceContext.drawImageAt (picture, area.getX(), area.getY());
}
} // namespace KelvarisLum
