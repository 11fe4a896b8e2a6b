#include "WindowPlacement.h"

#include <algorithm>

namespace KelvarisLum
{
namespace
{
juce::Rectangle<int> boundsAt (juce::Point<int> topLeft, juce::Point<int> size)
{
    return { topLeft.x, topLeft.y, size.x, size.y };
}

/** The display that holds most of the window, as the framework picks it; none when the window
    lies off every display. */
const DisplayArea* displayHolding (const std::vector<DisplayArea>& displays, juce::Rectangle<int> window)
{
    const DisplayArea* best = nullptr;
    juce::int64 bestOverlap = 0;

    for (const auto& display : displays)
    {
        const auto overlap = display.totalArea.getIntersection (window);
        const auto area = (juce::int64) overlap.getWidth() * overlap.getHeight();

        if (area > bestOverlap)
        {
            best = &display;
            bestOverlap = area;
        }
    }

    return best;
}

bool insideSomeUserArea (const std::vector<DisplayArea>& displays, juce::Rectangle<int> window)
{
    return std::any_of (displays.begin(), displays.end(),
                        [window] (const DisplayArea& display) { return display.userArea.contains (window); });
}

int fittedLength (int wanted, int minimum, int available)
{
    return juce::jmax (minimum, juce::jmin (wanted, available));
}

/** Keeps a window edge inside [start, end - length]; where the window is longer than that, its
    start edge (the title bar, the Options button) stays on screen. */
int keepInside (int position, int length, int start, int end)
{
    return juce::jlimit (start, juce::jmax (start, end - length), position);
}

juce::Point<int> withinLimits (juce::Point<int> position)
{
    return { juce::jlimit (-windowCoordinateLimit, windowCoordinateLimit, position.x),
             juce::jlimit (-windowCoordinateLimit, windowCoordinateLimit, position.y) };
}
} // namespace

WindowPlacement placeWindow (const WindowPlacementRequest& request)
{
    const auto wantedWindow = request.editorSize + request.decoration;
    const auto placed = boundsAt (withinLimits (request.placedPosition), wantedWindow);
    const auto restoredPosition = request.restoredPosition.has_value() ? std::optional<juce::Point<int>> (withinLimits (*request.restoredPosition))
                                                                      : std::nullopt;
    const auto* restoredOn = restoredPosition.has_value()
                                 ? displayHolding (request.displays, boundsAt (*restoredPosition, wantedWindow))
                                 : nullptr;

    // The framework clamps a restored position onto some display; one that lay off every
    // display is centred on the primary display instead.
    const auto restoredOffEveryDisplay = restoredPosition.has_value() && restoredOn == nullptr;

    if (request.displays.empty() || (! restoredOffEveryDisplay && insideSomeUserArea (request.displays, placed)))
        return { request.editorSize, placed };

    const auto area = (restoredOn != nullptr ? restoredOn : &request.displays.front())->userArea;

    const juce::Point<int> editorSize {
        fittedLength (request.editorSize.x, request.editorMinimum.x, area.getWidth() - request.decoration.x),
        fittedLength (request.editorSize.y, request.editorMinimum.y, area.getHeight() - request.decoration.y)
    };
    const auto window = editorSize + request.decoration;

    const auto wantedPosition = restoredOn != nullptr
                                    ? *restoredPosition
                                    : juce::Point<int> (area.getCentreX() - window.x / 2, area.getCentreY() - window.y / 2);

    const juce::Point<int> position { keepInside (wantedPosition.x, window.x, area.getX(), area.getRight()),
                                      keepInside (wantedPosition.y, window.y, area.getY(), area.getBottom()) };

    return { editorSize, boundsAt (position, window) };
}
} // namespace KelvarisLum
