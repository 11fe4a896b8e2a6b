/*
 * Finds a top-level window on the X display by its title and its owner's process id, reads its
 * size, and asks it to close the way a window manager would, through one shared connection opened
 * on first use. findMappedWindow scans the root's children, using titleOf and processOf to match
 * each one. waitForWindow polls that scan until a deadline, and requestClose sends
 * WM_DELETE_WINDOW to the match. Each public function returns an empty or false result when no
 * display could be opened.
 */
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
// One connection for the whole test process: an X server without other clients resets when
// its last client leaves, and forgets the atoms made before.
Display* display()
{
    static Display* const connection = []
    {
        // Other clients' windows come and go while the probe lists and asks about them: one
        // gone in between is simply not the window looked for, and must not end the process
        // (the default handler exits on BadWindow).
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        // A null name opens the display named in DISPLAY; the result is null when none opens,
        // which every caller checks.
        return XOpenDisplay (nullptr);
    }();

    return connection;
}

std::string titleOf (Display* display, Window window)
{
    XTextProperty property {};
    std::string title;

    if (XGetWMName (display, window, &property) != 0 && property.value != nullptr)
    {
        // The length comes from nitems, because the property's bytes need not end in a NUL.
        title.assign (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
    }

    return title;
}

// -1 when the window has no single 32-bit _NET_WM_PID, so a window without one never matches a
// real process id.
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
        // Xlib hands format-32 property data back as an array of long, so reading a long here is
        // right even where long is 64 bits.
        if (actualFormat == 32 && count == 1)
            processId = *reinterpret_cast<const long*> (data);

        XFree (data);
    }

    return processId;
}

// Only direct children of the root are looked at, and the first viewable match wins; 0 means none.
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

bool displayAvailable()
{
    return display() != nullptr;
}

void createProtocolAtoms()
{
    auto* connection = display();

    if (connection == nullptr)
        return;

    // Passing False for only_if_exists makes the server create each atom that is missing.
    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
        XInternAtom (connection, name, False);

    // XSync waits until the server has handled the requests, so the atoms exist before the program
    // under test looks them up.
    XSync (connection, False);
}

WindowSize waitForWindow (const std::string& title, long processId, int timeoutMs)
{
    auto* connection = display();

    if (connection == nullptr)
        return {};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (const auto window = findMappedWindow (connection, title, processId))
        {
            XWindowAttributes attributes {};
            // Only width and height are returned, so a window found at 0,0 reads the same as one
            // found anywhere else.
            XGetWindowAttributes (connection, window, &attributes);
            return { attributes.width, attributes.height };
        }

        // Polling every 100 ms gives about 300 scans within a 30000 ms timeout.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    return {};
}

bool requestClose (const std::string& title, long processId)
{
    auto* connection = display();

    if (connection == nullptr)
        return false;

    const auto window = findMappedWindow (connection, title, processId);

    if (window == 0)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (connection, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    // With NoEventMask the event goes to the client that created the window, here the program
    // under test.
    XSendEvent (connection, window, False, NoEventMask, &event);
    // The event is flushed at once, because nothing else on this connection would push it out
    // soon.
    XFlush (connection);
    return true;
}
} // namespace XWindowProbe
