#include "ClapState.h"

#include "ClapPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace KelvarisLum::Clap
{
namespace
{
// Far beyond what the processor writes (a few kilobytes); stops a runaway stream.
constexpr juce::int64 maxStateBytes = 16 * 1024 * 1024;
constexpr std::size_t readChunkBytes = 4096;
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

    char chunk[readChunkBytes];

    for (;;)
    {
        const auto result = stream.read (&stream, chunk, sizeof (chunk));

        if (result == 0)
            return true;

        if (result < 0 || (std::size_t) result > sizeof (chunk))
            return false;

        if ((juce::int64) block.getSize() + result > maxStateBytes)
            return false;

        block.append (chunk, (std::size_t) result);
    }
}

bool isProcessorStateBlock (const juce::MemoryBlock& block)
{
    if (block.getSize() == 0 || block.getSize() > (std::size_t) std::numeric_limits<int>::max())
        return false;

    // The same reader the processor uses, so the answer matches what it will accept.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr && xml->hasTagName ("PARAMETERS");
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
