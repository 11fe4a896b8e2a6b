#pragma once

#include "abi/clap_abi.h"

#include <juce_core/juce_core.h>

namespace KelvarisLum::Clap
{
/** Writes the whole block, however many pieces the stream takes it in. */
bool writeWholeBlock (const clap_ostream_t& stream, const juce::MemoryBlock& block);

/** Reads the stream to its end into the block (replacing what it held); false on a read error
    or a stream longer than any loader takes (KelvarisLum::maxStateBlockBytes). */
bool readWholeStream (const clap_istream_t& stream, juce::MemoryBlock& block);

const clap_plugin_state_t* stateExtension();
} // namespace KelvarisLum::Clap
