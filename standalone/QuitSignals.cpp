#include "QuitSignals.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/juce_events.h>

 #include <array>
 #include <atomic>
 #include <cerrno>
 #include <csignal>

 #include <fcntl.h>
 #include <unistd.h>

namespace KelvarisLum
{
namespace
{
constexpr std::array<int, 3> quitSignals { SIGTERM, SIGHUP, SIGINT };
std::array<struct sigaction, quitSignals.size()> previousActions {};
std::array<bool, quitSignals.size()> caught {};

// The write end of the pipe the message thread waits on; lock-free, so the handler may read it.
std::atomic<int> wakeUpFd { -1 };
static_assert (std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls: one byte into a pipe that never blocks.
extern "C" void onQuitSignal (int)
{
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (wakeUpFd.load(), &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback) : onQuitRequest (std::move (callback))
{
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    wakeUpFd = pipeEnds[1];

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
    {
        char bytes[16];

        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }

        onQuitRequest();
    });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    // Calls the signal interrupts go on; the handler lasts one signal.
    action.sa_flags = static_cast<decltype (action.sa_flags)> (SA_RESTART | SA_RESETHAND);

    for (size_t i = 0; i < quitSignals.size(); ++i)
    {
        caught[i] = ::sigaction (quitSignals[i], nullptr, &previousActions[i]) == 0 && previousActions[i].sa_handler != SIG_IGN
                    && ::sigaction (quitSignals[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    for (size_t i = 0; i < quitSignals.size(); ++i)
        if (caught[i])
            ::sigaction (quitSignals[i], &previousActions[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    wakeUpFd = -1;
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
} // namespace KelvarisLum
#else
namespace KelvarisLum
{
QuitSignals::QuitSignals (std::function<void()> callback) : onQuitRequest (std::move (callback))
{
}

QuitSignals::~QuitSignals() = default;
} // namespace KelvarisLum
#endif
