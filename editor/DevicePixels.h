#pragma once

#include "DeviceTransform.h"

#include <optional>

namespace KelvarisLum
{
/** An image of a drawing's device pixels as a whole repaint of the window places them: pixel
    (x, y) of the image is device pixel (x, y) of the window, and only the part under the
    drawing's area is kept (the rest of the image is never touched, so its memory is never
    used). Drawn with the window's transform, its pixels are exactly those that drawing the
    same thing in a whole repaint gives; copied onto a pass's pixels, it lands on them one to
    one, however the pass's image lies.
*/
class DevicePixels
{
public:
    /** Makes the image hold `area` for drawings with the transform `window`; true when it
        already did, so its pixels still stand, false when they are to be drawn anew. A new
        image is made only when the area's extent changes. */
    bool prepare (const juce::AffineTransform& window, juce::Rectangle<int> area, juce::Image::PixelFormat format);

    /** Forgets the pixels: the next prepare draws them anew. */
    void forget() noexcept { placedFor.reset(); }

    /** Whether pixels are kept from a prepare since the last forget. */
    bool isKept() const noexcept { return placedFor.has_value(); }

    /** The whole image, its coordinates the window's device pixels. */
    juce::Image& getImage() noexcept { return image; }
    juce::Rectangle<int> getArea() const noexcept { return area; }

    /** Copies the kept pixels onto a context whose device pixels the placement names, within its clip. */
    void copyOnto (juce::Graphics& g, const DevicePlacement& placement) const;

    /** Copies the kept pixels within `part` onto a context whose coordinates are the window's
        device pixels. */
    void copyOntoDevice (juce::Graphics& deviceContext, juce::Rectangle<int> part) const;

private:
    juce::Image image, picture;
    juce::Rectangle<int> area;
    std::optional<juce::AffineTransform> placedFor;
};
} // namespace KelvarisLum
