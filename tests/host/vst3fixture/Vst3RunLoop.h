#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace Vst3Fixture
{
/** The host's run loop as a Linux VST3 host offers it to its plug-ins' editors: one loop for
    every editor of the process, as Ardour has, run on the test's thread. It watches the file
    descriptors the plug-ins register and calls their handlers when one turns readable, and
    calls the registered timers; nothing runs between calls of run.

    Handlers may register and unregister themselves (and others) from inside their callbacks. */
class RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    RunLoop() = default;
    RunLoop (const RunLoop&) = delete;
    RunLoop& operator= (const RunLoop&) = delete;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    // The loop belongs to the host and outlives every editor: counting references is moot.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    /** Serves descriptors and timers for the given time. */
    void runFor (std::chrono::milliseconds duration);

    /** How many descriptor registrations are in place now. */
    std::size_t countEventRegistrations() const { return eventRegistrations.size(); }

    /** How many handler calls the loop has made since construction. */
    long countDeliveries() const { return deliveries; }

private:
    using Clock = std::chrono::steady_clock;

    struct EventRegistration
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    struct TimerRegistration
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    bool isRegistered (const EventRegistration& registration) const;
    void callDueTimers();
    Clock::time_point nextTimerDue (Clock::time_point end) const;

    std::vector<EventRegistration> eventRegistrations;
    std::vector<TimerRegistration> timers;
    long deliveries = 0;
};
} // namespace Vst3Fixture
