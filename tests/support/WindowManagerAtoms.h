#pragma once

#include <X11/Xlib.h>

/** The framework looks these atoms up without creating them; on a bare X server with no
    window manager they do not exist, and its first window then fails with BadAtom. Creating
    them up front gives the framework (a test's own and a loaded plug-in's) the server a
    desktop would give. The connection must stay open afterwards: an X server without -noreset
    forgets its atoms when its last client leaves. */
inline void createWindowManagerAtoms (Display* display)
{
    if (display == nullptr)
        return;

    for (auto* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                       "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                       "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_FRAME_EXTENTS",
                       "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_MOTIF_WM_HINTS"})
        XInternAtom (display, name, False);

    XFlush (display);
}
