#pragma once

#include <memory>
#include <ostream>
#include <string>

/** Finds and closes top-level windows of another process on an X display, the way a window
    manager would. Kept apart from the framework's headers: X11's macros clash with them.
    Windows may vanish while the probe looks at them (other tests open and close theirs on
    the same display): a query about a window that is gone answers "none", it never ends the
    test process. */
namespace XWindowProbe
{
struct WindowBounds
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator== (const WindowBounds& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }

    friend void PrintTo (const WindowBounds& bounds, std::ostream* os)
    {
        *os << bounds.x << ", " << bounds.y << ", " << bounds.width << " x " << bounds.height;
    }
};

/** One connection to one X display. */
class Connection
{
public:
    /** An empty name means the display in DISPLAY. */
    explicit Connection (const std::string& displayName);
    ~Connection();

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    /** True when the display could be opened. */
    bool isOpen() const;

    /** Makes sure the window-manager protocol atoms exist on the display, as a window manager
        would: the framework only looks them up, and on a bare X server they are not there yet. */
    void createProtocolAtoms();

    /** Publishes the desktop's work area, as a window manager with a task bar would. */
    void publishWorkArea (int x, int y, int width, int height);

    /** Waits up to timeoutMs for a mapped top-level window of that process with that title; its
        bounds on the screen, or all zero. */
    WindowBounds waitForWindow (const std::string& title, long processId, int timeoutMs);

    /** Sends WM_DELETE_WINDOW to that process's window with that title; false when there is none. */
    bool requestClose (const std::string& title, long processId);

    /** The bounds of a window by its id; all zero once it is gone. */
    WindowBounds boundsOf (unsigned long windowId);

private:
    struct State;
    std::unique_ptr<State> state;
};

/** The connection to the display in DISPLAY, open for the whole test process: an X server
    without other clients resets when its last client leaves, and forgets the atoms made before. */
Connection& defaultDisplay();
} // namespace XWindowProbe
