#include "XWindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace XWindowProbe
{
namespace
{
struct DisplayConnection
{
    DisplayConnection() : display (XOpenDisplay (nullptr)) {}
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* const display;
};

std::string titleOf (Display* display, Window window)
{
    XTextProperty property {};
    std::string title;

    if (XGetWMName (display, window, &property) != 0 && property.value != nullptr)
    {
        title.assign (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
    }

    return title;
}

Window findMappedWindow (Display* display, const std::string& title)
{
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parentReturn, &children, &count) == 0)
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, children[i], &attributes) != 0
            && attributes.map_state == IsViewable
            && titleOf (display, children[i]) == title)
            found = children[i];
    }

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

bool displayAvailable()
{
    return DisplayConnection().display != nullptr;
}

WindowSize waitForWindow (const std::string& title, int timeoutMs)
{
    DisplayConnection connection;

    if (connection.display == nullptr)
        return {};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (const auto window = findMappedWindow (connection.display, title))
        {
            XWindowAttributes attributes {};
            XGetWindowAttributes (connection.display, window, &attributes);
            return { attributes.width, attributes.height };
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    return {};
}

bool requestClose (const std::string& title)
{
    DisplayConnection connection;

    if (connection.display == nullptr)
        return false;

    const auto window = findMappedWindow (connection.display, title);

    if (window == 0)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (connection.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (connection.display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (connection.display, window, False, NoEventMask, &event);
    XFlush (connection.display);
    return true;
}
} // namespace XWindowProbe
