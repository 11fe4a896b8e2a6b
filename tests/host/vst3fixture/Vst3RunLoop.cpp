/*
 * Implements the Linux VST3 run loop on the calling thread. Descriptor and timer registrations
 * live in two vectors. runFor polls the registered descriptors, waiting no longer than the next
 * timer or the end of the run. It then calls the handlers of ready descriptors, then the due
 * timers. Callbacks may change the registrations, so each pass works from a copy and checks again
 * that a handler is still registered before calling it. deliveries counts every callback made.
 */
#include "Vst3RunLoop.h"

#include <algorithm>

#include <poll.h>

namespace Vst3Fixture
{
using namespace Steinberg;

tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // A null handler or negative descriptor is refused. The same handler may be stored several
    // times, once per descriptor it registers.
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;

    eventRegistrations.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;

    const auto before = eventRegistrations.size();
    // Removes every registration of this handler, whatever its descriptor. The result tells
    // whether any existed.
    eventRegistrations.erase (std::remove_if (eventRegistrations.begin(), eventRegistrations.end(),
                                              [handler] (const EventRegistration& r) { return r.handler == handler; }),
                              eventRegistrations.end());
    return eventRegistrations.size() < before ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;

    // The first call falls one interval after registration, not at once: 50 ms registered at time
    // t is first due at t + 50 ms.
    const std::chrono::milliseconds interval ((long long) milliseconds);
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    // A handler that was never registered removes nothing and gives kInvalidArgument.
    const auto before = timers.size();
    timers.erase (std::remove_if (timers.begin(), timers.end(),
                                  [handler] (const TimerRegistration& t) { return t.handler == handler; }),
                  timers.end());
    return timers.size() < before ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API RunLoop::queryInterface (const TUID iid, void** object)
{
    // Only IRunLoop and FUnknown are offered. No reference is added, since the counts are fixed.
    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

// Handler and descriptor must both match, so a handler that moved to another descriptor is not
// called for the old one.
bool RunLoop::isRegistered (const EventRegistration& registration) const
{
    return std::any_of (eventRegistrations.begin(), eventRegistrations.end(),
                        [&] (const EventRegistration& r)
                        { return r.handler == registration.handler && r.fd == registration.fd; });
}

// The earliest due time, capped at end, so poll never sleeps past the run. With no timers this is
// end itself.
RunLoop::Clock::time_point RunLoop::nextTimerDue (Clock::time_point end) const
{
    auto next = end;

    for (const auto& timer : timers)
        next = std::min (next, timer.due);

    return next;
}

void RunLoop::callDueTimers()
{
    const auto now = Clock::now();
    // By handler: a timer callback may unregister timers.
    std::vector<Linux::ITimerHandler*> due;

    for (auto& timer : timers)
    {
        // The next due time counts from now, not from the missed one, so a late pass makes no
        // catch-up calls.
        if (timer.due <= now)
        {
            due.push_back (timer.handler);
            timer.due = now + timer.interval;
        }
    }

    for (auto* handler : due)
    {
        // Skips a handler that an earlier callback of this pass unregistered.
        if (std::any_of (timers.begin(), timers.end(),
                         [handler] (const TimerRegistration& t) { return t.handler == handler; }))
        {
            handler->onTimer();
            ++deliveries;
        }
    }
}

void RunLoop::runFor (std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;

    // A zero or negative duration makes no pass at all.
    for (auto now = Clock::now(); now < end; now = Clock::now())
    {
        // A snapshot: the handlers change the registrations while they run.
        const auto watched = eventRegistrations;
        std::vector<pollfd> fds;

        for (const auto& registration : watched)
            fds.push_back ({ registration.fd, POLLIN, 0 });

        // An overdue timer gives a negative wait, which is clamped to 0 so poll returns at once.
        // With no descriptors, poll only sleeps for the timeout.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (nextTimerDue (end) - now);
        poll (fds.data(), (nfds_t) fds.size(), (int) std::max<long long> (0, wait.count()));

        for (size_t i = 0; i < fds.size(); ++i)
        {
            // Hang-up and error count as ready, so a handler also hears of a closed descriptor.
            // Registrations removed during this pass are skipped.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isRegistered (watched[i]))
            {
                watched[i].handler->onFDIsSet (watched[i].fd);
                ++deliveries;
            }
        }

        // Timers run on every pass after the descriptor handlers, also when poll woke early for a
        // descriptor.
        callDueTimers();
    }
}
} // namespace Vst3Fixture
