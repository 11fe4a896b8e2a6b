#pragma once

#include <string>

/** Finds and closes top-level windows of another process on the X display in DISPLAY, the way
    a window manager would. Kept apart from the framework's headers: X11's macros clash with them. */
namespace XWindowProbe
{
struct WindowSize
{
    int width = 0;
    int height = 0;
};

/** True when the display can be opened at all. */
bool displayAvailable();

/** Makes sure the window-manager protocol atoms exist on the display, as a window manager
    would: the framework only looks them up, and on a bare X server they are not there yet. */
void createProtocolAtoms();

/** Waits up to timeoutMs for a mapped top-level window of that process with that title; its
    size, or 0 x 0. */
WindowSize waitForWindow (const std::string& title, long processId, int timeoutMs);

/** Sends WM_DELETE_WINDOW to that process's window with that title; false when there is none. */
bool requestClose (const std::string& title, long processId);
} // namespace XWindowProbe
