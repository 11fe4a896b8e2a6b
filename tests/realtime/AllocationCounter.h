#pragma once

#include <cstddef>

/** Counts calls of the global allocation functions (operator new and the C allocator) made
    while a counting scope is open. */
namespace AllocationCounter
{
std::size_t count();

class Scope
{
public:
    Scope();
    ~Scope();

    /** Allocations since this scope was opened. */
    std::size_t allocations() const;

private:
    std::size_t start;
};
} // namespace AllocationCounter
