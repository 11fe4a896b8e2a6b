// Replaces the C allocator of the test executable with one that can count the calls made by
// one thread. glibc's own entry points do the work, so nothing else changes.
#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// Both are per thread: while one thread counts, other threads' allocations are neither added nor
// able to stop its count.
thread_local bool countingThisThread = false;
thread_local std::size_t allocationsOnThisThread = 0;

void noteAllocation() noexcept
{
    if (countingThisThread)
        ++allocationsOnThisThread;
}
} // namespace

namespace KelvarisLumTesting
{
// The count is reset before counting is switched on, so no earlier pair carries over.
void beginCountingAllocations()
{
    allocationsOnThisThread = 0;
    countingThisThread = true;
}

// Counting stops before the value is read; the value is kept until the next begin.
std::size_t endCountingAllocations()
{
    countingThisThread = false;
    return allocationsOnThisThread;
}
} // namespace KelvarisLumTesting

extern "C"
{
void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();

    // The alignment must be a power of two and at least pointer size: on a 64-bit target both 4
    // and 24 give EINVAL. The call has already been counted above.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    auto* memory = __libc_memalign (alignment, size);

    // *result is written only on success.
    if (memory == nullptr)
        return ENOMEM;

    *result = memory;
    return 0;
}

// Releases are not counted.
void free (void* pointer)
{
    __libc_free (pointer);
}
}
