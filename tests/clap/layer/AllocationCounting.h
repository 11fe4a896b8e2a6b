#pragma once

#include <atomic>

/** Counts heap allocations made by the counting thread while counting is switched on. */
namespace AllocationCounting
{
void start();
long stop();
} // namespace AllocationCounting
