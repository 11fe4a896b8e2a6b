// The framework's X11 declarations are public only on request, before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ScreenVisibility.h"

bool KelvarisLum::isShownInWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return component.getPeer() != nullptr;
}

bool KelvarisLum::isOnScreen (const juce::Component& component)
{
    if (! isShownInWindow (component))
        return false;

    auto* peer = component.getPeer();

#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return true;

    XWindowAttributes attributes {};
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer->getNativeHandle(),
                                                               &attributes) == 0)
        return true;

    // Viewable: the window and all its ancestors are mapped.
    return attributes.map_state == IsViewable;
#else
    return ! peer->isMinimised();
#endif
}
