#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace KelvarisLum
{
/** Window positions lie within this distance of the origin: far beyond any desktop, and far
    enough inside the int range that the placement's sums cannot overflow. */
inline constexpr int windowCoordinateLimit = 1 << 16;

/** One display as the window placement sees it, in the desktop's logical pixels. */
struct DisplayArea
{
    juce::Rectangle<int> totalArea;
    juce::Rectangle<int> userArea; // without task bars and panels
};

/** What the program's window wants when it opens. */
struct WindowPlacementRequest
{
    std::vector<DisplayArea> displays; // the primary display first
    juce::Point<int> editorSize;       // the editor's size as it was made
    juce::Point<int> editorMinimum;    // the smallest size the editor accepts
    juce::Point<int> decoration;       // the window's size beyond the editor: title, notice bar, borders
    juce::Point<int> placedPosition;   // the window's top-left where the framework put it
    std::optional<juce::Point<int>> restoredPosition; // the window's top-left as last stored
};

/** Where the window goes and how large its editor is. */
struct WindowPlacement
{
    juce::Point<int> editorSize;
    juce::Rectangle<int> windowBounds;
};

/** Fits the window into the user area of the display it opens on. A window that the framework
    placed wholly inside a user area stays as it is, unless the position it restored lay off
    every display. Otherwise the display is the one the restored position lies on, else the
    primary one, where the window is centred; the editor shrinks, never below its minimum, until
    the window fits; the window is then moved fully into the area where it fits, and otherwise
    kept at the area's top left so that its whole title bar stays on screen. Positions beyond
    windowCoordinateLimit count as at the limit. */
WindowPlacement placeWindow (const WindowPlacementRequest& request);
} // namespace KelvarisLum
