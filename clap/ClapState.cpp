#include "ClapState.h"

#include "ClapPlugin.h"

#include "processor/StateBlockReader.h"

#include <algorithm>
#include <cstdint>

namespace KelvarisLum::Clap
{
namespace
{
// The one limit of every loader; stops a runaway stream.
constexpr std::size_t maxStateBytes = KelvarisLum::maxStateBlockBytes;
constexpr std::size_t firstReadBytes = 4096;
constexpr std::size_t headerBytes = 8;

// The size a full block grows to: double, so that a long stream costs linear time, or at once
// the whole block that a state block's header says follows (copying megabytes as the block
// doubled cost the load of a large block as much again as reading it); one byte of room beyond
// the largest state tells a stream that goes on from one that ends.
std::size_t grownSize (const juce::MemoryBlock& block, std::size_t used)
{
    auto size = std::max (firstReadBytes, 2 * used);

    if (used >= headerBytes)
    {
        const auto statedTextBytes = (std::int32_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);

        if (statedTextBytes > 0)
            size = std::max (size, headerBytes + (std::size_t) statedTextBytes + 2);
    }

    return std::min (size, maxStateBytes + 1);
}
} // namespace

bool writeWholeBlock (const clap_ostream_t& stream, const juce::MemoryBlock& block)
{
    if (stream.write == nullptr)
        return false;

    auto* data = static_cast<const char*> (block.getData());
    std::size_t written = 0;

    while (written < block.getSize())
    {
        const auto result = stream.write (&stream, data + written, (uint64_t) (block.getSize() - written));

        // A stream that takes nothing would keep us here for ever.
        if (result <= 0 || (std::size_t) result > block.getSize() - written)
            return false;

        written += (std::size_t) result;
    }

    return true;
}

bool readWholeStream (const clap_istream_t& stream, juce::MemoryBlock& block)
{
    if (stream.read == nullptr)
        return false;

    block.setSize (0);
    std::size_t used = 0;

    for (;;)
    {
        if (used == block.getSize())
        {
            if (used > maxStateBytes)
                return false;

            block.setSize (grownSize (block, used));
        }

        const auto room = block.getSize() - used;
        const auto result = stream.read (&stream, static_cast<char*> (block.getData()) + used, (uint64_t) room);

        if (result == 0)
        {
            block.setSize (used);
            return true;
        }

        if (result < 0 || (uint64_t) result > room)
            return false;

        used += (std::size_t) result;
    }
}

//==============================================================================
namespace
{
bool stateSave (const clap_plugin_t* plugin, const clap_ostream_t* stream)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr && stream != nullptr && instance->saveState (*stream);
}

bool stateLoad (const clap_plugin_t* plugin, const clap_istream_t* stream)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr && stream != nullptr && instance->loadState (*stream);
}

const clap_plugin_state_t stateTable { stateSave, stateLoad };
} // namespace

const clap_plugin_state_t* stateExtension()
{
    return &stateTable;
}
} // namespace KelvarisLum::Clap
