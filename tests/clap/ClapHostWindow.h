#pragma once

#include <X11/Xlib.h>

namespace ClapTest
{
/** A top-level window of the test's own, standing in for a host's plug-in frame. */
class HostWindow
{
public:
    HostWindow()
    {
        display = XOpenDisplay (nullptr);

        if (display != nullptr)
        {
            // A window manager would have made these atoms; a bare virtual display has none,
            // and the framework would then send requests naming atom 0.
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN" })
                XInternAtom (display, name, False);

            // Hosts keep X errors to themselves instead of ending the process; so does this one.
            errorCount() = 0;
            XSetErrorHandler ([] (Display*, XErrorEvent*) { ++errorCount(); return 0; });
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1400, 1000, 0, 0, 0);
            XMapWindow (display, window);
            XFlush (display);
        }
    }

    ~HostWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    static int& errorCount()
    {
        static int count = 0;
        return count;
    }

    unsigned int childCount() const
    {
        XSync (display, False);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        return count;
    }

    /** Maps the window again after it was hidden, and waits until the server has done it. */
    void show() const
    {
        XMapWindow (display, window);
        XSync (display, False);
    }

    void drainEvents() const
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
    }

    Display* display = nullptr;
    Window window = 0;
};
} // namespace ClapTest
