#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace KelvarisLum::Clap
{
/** A parameter change made inside the plug-in (its editor) that the host must hear about. */
struct ParameterChange
{
    enum class Kind : std::uint8_t
    {
        value,
        gestureBegin,
        gestureEnd
    };

    int index = 0;
    Kind kind = Kind::value;
    double plainValue = 0.0;
};

/** A fixed-size queue of parameter changes that never locks or allocates.

    Any thread may push (the editor's thread, normally the message thread); one thread at a
    time pops (the audio thread in process, or whichever thread the host flushes on). Each
    cell carries a sequence number that tells producers and the consumer whose turn it is.
*/
class ChangeQueue
{
public:
    static constexpr std::size_t capacity = 1024; // a power of two

    ChangeQueue()
    {
        for (std::size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const ParameterChange& change)
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & (capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;

            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.change = change;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false; // full
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    bool pop (ParameterChange& change)
    {
        auto position = dequeuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & (capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) (position + 1);

            if (difference == 0)
            {
                if (dequeuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    change = cell.change;
                    cell.sequence.store (position + capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false; // empty
            }
            else
            {
                position = dequeuePosition.load (std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        ParameterChange change;
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<std::size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<std::size_t> dequeuePosition { 0 };
};
} // namespace KelvarisLum::Clap
