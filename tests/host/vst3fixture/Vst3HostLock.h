#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace Vst3Fixture
{
/** A host's own lock over one plug-in, not recursive: Ardour 7.3 holds such a lock while it
    loads a state into the plug-in and takes it again when the plug-in asks for a restart. It
    knows which thread holds it, so that the fixture can record a second locking by the same
    thread, which never returns in such a host, instead of hanging. */
class HostLock
{
public:
    void lock()
    {
        mutex.lock();
        holder.store (std::this_thread::get_id());
    }

    void unlock()
    {
        holder.store (std::thread::id());
        mutex.unlock();
    }

    bool isHeldByThisThread() const { return holder.load() == std::this_thread::get_id(); }

private:
    std::mutex mutex;
    std::atomic<std::thread::id> holder {};
};
} // namespace Vst3Fixture
