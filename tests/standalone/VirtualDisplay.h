#pragma once

#include <string>

#include <sys/types.h>

/** A private Xvfb server with a screen of the given size, for tests that need a screen of their
    own; stopped when destroyed. Display numbers already in use are passed over. */
class VirtualDisplay
{
public:
    VirtualDisplay (int width, int height);
    ~VirtualDisplay();

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    /** True once the server accepts clients. */
    bool running() const { return server > 0; }

    /** The display name for DISPLAY, e.g. ":431". */
    const std::string& name() const { return displayName; }

private:
    bool start (int number, const std::string& screen);

    pid_t server = -1;
    std::string displayName;
};

/** True when a server holds, or has left behind, the lock or socket of this display number. */
bool displayNumberInUse (int number);

/** True when Xvfb can be started from PATH. */
bool xvfbAvailable();
