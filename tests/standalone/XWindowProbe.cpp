#include "XWindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace XWindowProbe
{
namespace
{
XErrorHandler previousErrorHandler = nullptr;

// Xlib's default handler ends the process on any error. A window that another process closed
// between two requests gives BadWindow: the request then simply fails. Other errors still go
// to the handler that was there before.
int tolerateVanishedWindows (Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;

    return previousErrorHandler != nullptr ? previousErrorHandler (display, error) : 0;
}

void installErrorHandler()
{
    static std::once_flag installed;
    std::call_once (installed, [] { previousErrorHandler = XSetErrorHandler (&tolerateVanishedWindows); });
}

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

long processOf (Display* display, Window window)
{
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long processId = -1;

    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False,
                            XA_CARDINAL, &actualType, &actualFormat, &count, &remaining, &data) == Success
        && data != nullptr)
    {
        if (actualFormat == 32 && count == 1)
            processId = *reinterpret_cast<const long*> (data);

        XFree (data);
    }

    return processId;
}

Window findMappedWindow (Display* display, const std::string& title, long processId)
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
            && titleOf (display, children[i]) == title
            && processOf (display, children[i]) == processId)
            found = children[i];
    }

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

struct Connection::State
{
    Display* display = nullptr;
};

Connection::Connection (const std::string& displayName) : state (std::make_unique<State>())
{
    installErrorHandler();
    state->display = XOpenDisplay (displayName.empty() ? nullptr : displayName.c_str());
}

Connection::~Connection()
{
    if (state->display != nullptr)
        XCloseDisplay (state->display);
}

bool Connection::isOpen() const
{
    return state->display != nullptr;
}

void Connection::createProtocolAtoms()
{
    if (state->display == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
        XInternAtom (state->display, name, False);

    XSync (state->display, False);
}

void Connection::publishWorkArea (int x, int y, int width, int height)
{
    if (state->display == nullptr)
        return;

    const long area[] = { x, y, width, height };
    XChangeProperty (state->display, DefaultRootWindow (state->display),
                     XInternAtom (state->display, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (area), 4);
    XSync (state->display, False);
}

WindowBounds Connection::waitForWindow (const std::string& title, long processId, int timeoutMs)
{
    if (state->display == nullptr)
        return {};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (const auto window = findMappedWindow (state->display, title, processId))
            return boundsOf (window);

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    return {};
}

bool Connection::requestClose (const std::string& title, long processId)
{
    if (state->display == nullptr)
        return false;

    const auto window = findMappedWindow (state->display, title, processId);

    if (window == 0)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (state->display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (state->display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (state->display, window, False, NoEventMask, &event);
    XFlush (state->display);
    return true;
}

WindowBounds Connection::boundsOf (unsigned long windowId)
{
    XWindowAttributes attributes {};

    if (state->display == nullptr || XGetWindowAttributes (state->display, windowId, &attributes) == 0)
        return {};

    return { attributes.x, attributes.y, attributes.width, attributes.height };
}

Connection& defaultDisplay()
{
    static Connection connection ({});
    return connection;
}
} // namespace XWindowProbe
