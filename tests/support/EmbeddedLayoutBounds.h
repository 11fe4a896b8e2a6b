#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

/** Where the embedded description puts every one of the 27 components, worked out by hand
    from the layout rules: a 250-pixel right column over the full height beside a 50-pixel
    top bar, the spectrum view and a 50-pixel status bar. The right panel asks for 844
    pixels; at the design size every row gives up 13 of them, at the minimum size the caption
    row stops at 0 and the others give up 27 each. The layout engine's tests and the editor's
    tests both check against these. */
namespace EmbeddedLayoutBounds
{
using RectangleMap = std::map<std::string, juce::Rectangle<int>>;

inline const RectangleMap& atDesignSize()
{
    static const RectangleMap bounds {
        { "title", { 10, 10, 589, 40 } },
        { "bypass", { 604, 10, 74, 40 } },
        { "hold", { 683, 10, 74, 40 } },
        { "learn", { 762, 10, 74, 40 } },
        { "clear", { 841, 10, 74, 40 } },
        { "spectrum", { 5, 60, 915, 620 } },
        { "root", { 930, 55, 58, 12 } },
        { "mode", { 988, 55, 112, 12 } },
        { "centerTarget", { 1100, 55, 56, 12 } },
        { "rootCombo", { 930, 69, 67, 37 } },
        { "modeCombo", { 1002, 69, 97, 37 } },
        { "centerTargetCombo", { 1103, 69, 67, 37 } },
        { "center", { 930, 108, 240, 37 } },
        { "midi", { 930, 147, 240, 37 } },
        { "freqOffset", { 930, 186, 240, 61 } },
        { "freqSpread", { 930, 249, 240, 61 } },
        { "stereoSpread", { 930, 312, 240, 61 } },
        { "steepness", { 930, 375, 240, 61 } },
        { "resonance", { 930, 438, 240, 61 } },
        { "noise", { 930, 501, 240, 61 } },
        { "mix", { 930, 564, 240, 61 } },
        { "gain", { 930, 627, 240, 61 } },
        { "match", { 930, 690, 240, 40 } },
        { "status", { 7, 690, 611, 40 } },
        { "notes", { 622, 690, 78, 40 } },
        { "noteGridFilterCombo", { 704, 690, 132, 40 } },
        { "harmonics", { 840, 690, 78, 40 } },
    };

    return bounds;
}

inline const RectangleMap& atMinimumSize()
{
    static const RectangleMap bounds {
        { "title", { 10, 10, 309, 40 } },
        { "bypass", { 324, 10, 74, 40 } },
        { "hold", { 403, 10, 74, 40 } },
        { "learn", { 482, 10, 74, 40 } },
        { "clear", { 561, 10, 74, 40 } },
        { "spectrum", { 5, 60, 635, 440 } },
        { "root", { 650, 55, 58, 0 } },
        { "mode", { 708, 55, 112, 0 } },
        { "centerTarget", { 820, 55, 56, 0 } },
        { "rootCombo", { 650, 57, 67, 23 } },
        { "modeCombo", { 722, 57, 97, 23 } },
        { "centerTargetCombo", { 823, 57, 67, 23 } },
        { "center", { 650, 82, 240, 23 } },
        { "midi", { 650, 107, 240, 23 } },
        { "freqOffset", { 650, 132, 240, 47 } },
        { "freqSpread", { 650, 181, 240, 47 } },
        { "stereoSpread", { 650, 230, 240, 47 } },
        { "steepness", { 650, 279, 240, 47 } },
        { "resonance", { 650, 328, 240, 47 } },
        { "noise", { 650, 377, 240, 47 } },
        { "mix", { 650, 426, 240, 47 } },
        { "gain", { 650, 475, 240, 47 } },
        { "match", { 650, 524, 240, 26 } },
        { "status", { 7, 510, 331, 40 } },
        { "notes", { 342, 510, 78, 40 } },
        { "noteGridFilterCombo", { 424, 510, 132, 40 } },
        { "harmonics", { 560, 510, 78, 40 } },
    };

    return bounds;
}
} // namespace EmbeddedLayoutBounds
