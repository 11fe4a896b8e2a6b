#pragma once

#include <cstddef>

/** Counts heap allocations (malloc and everything built on it, operator new included) made
    by the calling thread while a ScopedAllocationCount is alive. The counting allocator is
    defined once, in the real-time test executable (tests/realtime/ThreadAllocationCounter.cpp). */
namespace KelvarisLumTesting
{
void beginCountingAllocations();
std::size_t endCountingAllocations();

class ScopedAllocationCount
{
public:
    ScopedAllocationCount() { beginCountingAllocations(); }
    ~ScopedAllocationCount() { finish(); }

    std::size_t finish()
    {
        if (running)
        {
            count = endCountingAllocations();
            running = false;
        }

        return count;
    }

private:
    bool running = true;
    std::size_t count = 0;
};
} // namespace KelvarisLumTesting
