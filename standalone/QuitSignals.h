#pragma once

#include <functional>

namespace KelvarisLum
{
/** On Linux, the signals by which the system and the user ask a program to end (SIGTERM at
    logout, shutdown or kill, SIGHUP when its terminal goes, SIGINT from Ctrl-C) become a call of
    onQuitRequest on the message thread, as a quit request from the system is. A second signal of
    the same kind ends the program at once, as if none were caught. A signal the program was
    started with ignoring (nohup) stays ignored. Elsewhere this does nothing.

    One at a time: the signal handler knows one pipe. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequest);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> onQuitRequest;
    int pipeEnds[2] { -1, -1 };
};
} // namespace KelvarisLum
