/*
 * Drives the framework's Linux message loop from host callbacks, with no thread of its own. The
 * constructor makes the calling thread the message thread, asks the host for a periodic timer, and
 * mirrors the framework's file descriptors into host fd registrations. Each timer tick drains at
 * most maxDispatchRounds queued messages, and each fd callback runs the framework's handler for
 * that fd. The dispatching flag keeps either path from re-entering the loop. The free functions at
 * the end route the host's timer and fd calls through Plugin::from to the instance's loop.
 */
#include "ClapMessageLoop.h"

#include "ClapPlugin.h"

#include <algorithm>

namespace juce
{
// Defined by the framework's Linux message loop; not declared in its public headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace KelvarisLum::Clap
{
namespace
{
// Enough rounds to drain a busy queue in one tick without starving the host.
constexpr int maxDispatchRounds = 64;

// Returns null when the host has no get_extension or lacks the extension asked for.
template <typename Extension>
const Extension* hostExtension (const clap_host_t& host, const char* id)
{
    if (host.get_extension == nullptr)
        return nullptr;

    return static_cast<const Extension*> (host.get_extension (&host, id));
}
} // namespace

MessageLoop::MessageLoop (const clap_host_t& h) : host (h)
{
    // The framework member is already initialised here, and this makes the host's calling thread
    // its message thread.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    hostTimers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);
    hostFdSupport = hostExtension<clap_host_posix_fd_support_t> (host, CLAP_EXT_POSIX_FD_SUPPORT);

    if (hostTimers != nullptr && hostTimers->register_timer != nullptr)
    {
        // If registration fails, timerId stays invalid and onTimer ignores every id, so only fd
        // callbacks dispatch.
        clap_id id = CLAP_INVALID_ID;

        if (hostTimers->register_timer (&host, timerPeriodMs, &id))
            timerId = id;
    }

    // The listener is registered before the first sync, so fds the framework adds later arrive
    // through fdCallbacksChanged.
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    registerFrameworkFds();
}

MessageLoop::~MessageLoop()
{
    // Deregistering first keeps a late fdCallbacksChanged from registering fds again after they
    // have been removed.
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    unregisterAllFds();

    if (timerId != CLAP_INVALID_ID && hostTimers != nullptr && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer (&host, timerId);
}

void MessageLoop::onTimer (clap_id id)
{
    if (id == timerId && timerId != CLAP_INVALID_ID)
        dispatchPending();
}

void MessageLoop::onFd (int fd, clap_posix_fd_flags_t)
{
    // Fds this instance did not register, and fds that fire during a dispatch, are ignored.
    if (dispatching || std::find (hostFds.begin(), hostFds.end(), fd) == hostFds.end())
        return;

    const juce::ScopedValueSetter<bool> guard (dispatching, true);
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void MessageLoop::dispatchPending()
{
    // A callback that runs the loop again (a modal dialog) must not re-enter the dispatcher.
    if (dispatching)
        return;

    const juce::ScopedValueSetter<bool> guard (dispatching, true);

    // With 100 messages pending, 64 are dispatched on this tick and the rest on the next tick, 20
    // ms later. The loop stops early once the queue reports nothing pending.
    for (int round = 0; round < maxDispatchRounds; ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void MessageLoop::fdCallbacksChanged()
{
    registerFrameworkFds();
}

// Works as a diff: fds the framework dropped are unregistered, and new ones are registered. It is
// skipped entirely unless the host offers both register and unregister.
void MessageLoop::registerFrameworkFds()
{
    if (hostFdSupport == nullptr || hostFdSupport->register_fd == nullptr || hostFdSupport->unregister_fd == nullptr)
        return;

    const auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();

    for (auto it = hostFds.begin(); it != hostFds.end();)
    {
        if (std::find (wanted.begin(), wanted.end(), *it) == wanted.end())
        {
            hostFdSupport->unregister_fd (&host, *it);
            it = hostFds.erase (it);
        }
        else
        {
            ++it;
        }
    }

    for (auto fd : wanted)
    {
        if (std::find (hostFds.begin(), hostFds.end(), fd) != hostFds.end())
            continue;

        // An fd the host refused is not recorded, so the next sync tries it again.
        if (hostFdSupport->register_fd (&host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            hostFds.push_back (fd);
    }
}

void MessageLoop::unregisterAllFds()
{
    if (hostFdSupport != nullptr && hostFdSupport->unregister_fd != nullptr)
        for (auto fd : hostFds)
            hostFdSupport->unregister_fd (&host, fd);

    hostFds.clear();
}
//==============================================================================
namespace
{
// An unknown plugin, or an instance without a message loop, makes the tick a no-op.
void timerFired (const clap_plugin_t* plugin, clap_id timerId)
{
    if (auto* instance = Plugin::from (plugin))
        if (auto* loop = instance->messageLoop())
            loop->onTimer (timerId);
}

void fdReady (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags)
{
    if (auto* instance = Plugin::from (plugin))
        if (auto* loop = instance->messageLoop())
            loop->onFd (fd, flags);
}

const clap_plugin_timer_support_t timerSupportTable { timerFired };
const clap_plugin_posix_fd_support_t posixFdSupportTable { fdReady };
} // namespace

const clap_plugin_timer_support_t* timerSupportExtension()
{
    return &timerSupportTable;
}

const clap_plugin_posix_fd_support_t* posixFdSupportExtension()
{
    return &posixFdSupportTable;
}
} // namespace KelvarisLum::Clap
