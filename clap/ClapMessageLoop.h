#pragma once

#include "abi/clap_abi.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

namespace KelvarisLum::Clap
{
/** Runs the framework's message loop on the host's main thread.

    The framework is initialised on the thread that creates this object (the host's main
    thread), which so becomes the framework's message thread. Its messages and window
    events arrive on file descriptors; every one of them is registered with the host, which
    calls back when one is ready, and a 20 ms host timer dispatches whatever else is due.
    No thread of our own is started.
*/
class MessageLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    static constexpr uint32_t timerPeriodMs = 20;

    explicit MessageLoop (const clap_host_t& host);
    ~MessageLoop() override;

    void onTimer (clap_id timerId);
    void onFd (int fd, clap_posix_fd_flags_t flags);
    /** Dispatches everything that is ready now, without waiting. */
    void dispatchPending();

    bool hasTimer() const { return timerId != CLAP_INVALID_ID; }
    const std::vector<int>& registeredFds() const { return hostFds; }

private:
    void fdCallbacksChanged() override;
    void registerFrameworkFds();
    void unregisterAllFds();

    // Declared first: the framework outlives everything below.
    juce::ScopedJuceInitialiser_GUI framework;
    const clap_host_t& host;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_posix_fd_support_t* hostFdSupport = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> hostFds;
    bool dispatching = false;

    JUCE_DECLARE_NON_COPYABLE (MessageLoop)
};

const clap_plugin_timer_support_t* timerSupportExtension();
const clap_plugin_posix_fd_support_t* posixFdSupportExtension();
} // namespace KelvarisLum::Clap
