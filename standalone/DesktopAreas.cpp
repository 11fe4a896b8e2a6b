#include "DesktopAreas.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD
 // The framework's X11 connection and its dynamically loaded Xlib.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <optional>

namespace KelvarisLum
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
/** The window manager's work area of the current desktop, in physical pixels; none without a
    window manager that publishes one. */
std::optional<juce::Rectangle<int>> findWorkArea()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto root = juce::X11Symbols::getInstance()->xDefaultRootWindow (display);
    const auto workAreaAtom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_WORKAREA");
    const auto currentDesktopAtom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_CURRENT_DESKTOP");

    if (workAreaAtom == None)
        return {};

    // Xlib hands 32-bit items over as longs.
    long desktop = 0;

    if (currentDesktopAtom != None)
    {
        juce::XWindowSystemUtilities::GetXProperty current (display, root, currentDesktopAtom, 0, 1, false, XA_CARDINAL);

        if (current.success && current.actualFormat == 32 && current.numItems == 1 && current.data != nullptr)
            std::memcpy (&desktop, current.data, sizeof (long));
    }

    juce::XWindowSystemUtilities::GetXProperty workArea (display, root, workAreaAtom, desktop * 4, 4, false, XA_CARDINAL);

    if (! workArea.success || workArea.actualFormat != 32 || workArea.numItems != 4 || workArea.data == nullptr)
        return {};

    long values[4] {};
    std::memcpy (values, workArea.data, sizeof (values));
    return juce::Rectangle<int> ((int) values[0], (int) values[1], (int) values[2], (int) values[3]);
}
#else
std::optional<juce::Rectangle<int>> findWorkArea()
{
    return {};
}
#endif
} // namespace

std::vector<DisplayArea> findDisplayAreas()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto workArea = findWorkArea();
    std::vector<DisplayArea> areas;

    for (const auto& display : displays.displays)
    {
        DisplayArea area { display.totalArea, display.userArea };

        // The work area spans all displays: each display's share of it is its user area.
        const auto inWorkArea = workArea.has_value()
                                    ? display.totalArea.getIntersection (displays.physicalToLogical (*workArea))
                                    : juce::Rectangle<int>();

        if (! inWorkArea.isEmpty())
            area.userArea = inWorkArea;

        if (display.isMain)
            areas.insert (areas.begin(), area);
        else
            areas.push_back (area);
    }

    return areas;
}
} // namespace KelvarisLum
