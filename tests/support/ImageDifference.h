/*
 * Compares two images pixel by pixel and reports the worst channel difference, the first place it
 * occurs and how many pixels differ at all, printable through operator<< in assertion messages.
 * compareImages reads both images through read-only bitmap data. When the formats match it skips
 * rows that are equal byte for byte. Otherwise it takes, per pixel, the largest absolute
 * difference of red, green, blue and alpha.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace KelvarisLumTesting
{
/** The largest difference of any channel between two images of one size, where it is, and how
    many pixels differ at all. Images of different sizes differ everywhere. */
struct ImageDifference
{
    // Zero means the images match; 255 is set outright when their sizes differ.
    int largest = 0;
    juce::Point<int> where;
    int differingPixels = 0;
};

inline ImageDifference compareImages (const juce::Image& a, const juce::Image& b)
{
    ImageDifference d;

    // For example, a 4×3 image against a 5×3 one reports 255 and 15 differing pixels, the larger
    // of the two pixel counts.
    if (a.getBounds() != b.getBounds())
    {
        d.largest = 255;
        d.differingPixels = std::max (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());
        return d;
    }

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);

    const auto sameFormat = a.getFormat() == b.getFormat();

    for (int y = 0; y < a.getHeight(); ++y)
    {
        // Most rows are the same byte for byte.
        if (sameFormat && std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y),
                                       (size_t) (a.getWidth() * pixelsA.pixelStride)) == 0)
            continue;

        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Each pixel is read as a colour, so images of different formats are still compared by
            // colour rather than by bytes.
            const auto ca = pixelsA.getPixelColour (x, y), cb = pixelsB.getPixelColour (x, y);
            const auto difference = std::max ({ std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                                std::abs (ca.getBlue() - cb.getBlue()), std::abs (ca.getAlpha() - cb.getAlpha()) });

            if (difference > 0)
                ++d.differingPixels;

            // Strictly greater keeps the first pixel in row order with the largest difference;
            // where stays at (0, 0) when nothing differs.
            if (difference > d.largest)
            {
                d.largest = difference;
                d.where = { x, y };
            }
        }
    }

    return d;
}

inline std::ostream& operator<< (std::ostream& os, const ImageDifference& d)
{
    return os << "largest channel difference " << d.largest << " at " << d.where.toString() << ", "
              << d.differingPixels << " pixels differ";
}
} // namespace KelvarisLumTesting
