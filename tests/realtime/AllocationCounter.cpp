/*
 * Replaces the global operator new and delete and the C allocation functions so that each
 * allocation call, on any thread, adds one to a shared atomic count while at least one Scope is
 * open. A Scope records the count when it opens and reports the difference. openScopes lets nested
 * or overlapping scopes keep counting until the last one closes. All work is forwarded to glibc's
 * internal entry points, and releases pass straight through uncounted.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// The C library's own allocator (glibc). The framework's heap blocks call malloc and
// realloc directly, so counting only operator new would miss them.
extern "C"
{
// Calling these directly, not malloc, keeps one operator new call from also being counted through
// the replaced malloc below.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// Process-wide total since start; it only grows.
std::atomic<std::size_t> allocationCount { 0 };
// Counting happens only while this is above zero.
std::atomic<int> openScopes { 0 };

void noteAllocation()
{
    // Relaxed ordering is enough because only the total matters, not its order against other
    // memory.
    if (openScopes.load (std::memory_order_relaxed) > 0)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size)
{
    noteAllocation();

    // A zero-byte request is served as one byte so new still returns a non-null pointer; on
    // failure the program aborts rather than throwing.
    if (auto* memory = __libc_malloc (size == 0 ? 1 : size))
        return memory;

    std::abort();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* memory = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return memory;

    std::abort();
}
} // namespace

namespace AllocationCounter
{
std::size_t count() { return allocationCount.load(); }

Scope::Scope() : start (allocationCount.load()) { openScopes.fetch_add (1); }
Scope::~Scope() { openScopes.fetch_sub (1); }

// If the count is 10 when the scope opens and three allocations follow, this gives 13 - 10 = 3,
// including any made by other threads meanwhile.
std::size_t Scope::allocations() const { return allocationCount.load() - start; }
} // namespace AllocationCounter

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms count the same way but return null on failure instead of aborting.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Every delete form ignores size and alignment, since glibc releases memalign blocks through the
// same free.
void operator delete (void* memory) noexcept { __libc_free (memory); }
void operator delete[] (void* memory) noexcept { __libc_free (memory); }
void operator delete (void* memory, std::size_t) noexcept { __libc_free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { __libc_free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { __libc_free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { __libc_free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { __libc_free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { __libc_free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { __libc_free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { __libc_free (memory); }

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

void* realloc (void* memory, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (memory, size);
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
    *result = __libc_memalign (alignment, size);
    // Reports 0 on success and ENOMEM when glibc returned null.
    return *result != nullptr ? 0 : ENOMEM;
}

// Releases are not counted, so a Scope sees allocations only.
void free (void* memory)
{
    __libc_free (memory);
}
}
