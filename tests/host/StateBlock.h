#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The framework's binary XML block, written and read by hand: magic 0x21324356
    little-endian, the text length little-endian, the UTF-8 text, a zero byte. */
namespace StateBlock
{
juce::MemoryBlock wrap (const juce::String& xmlText);

/** The same layout around raw text bytes, which need not be valid UTF-8. */
juce::MemoryBlock wrapBytes (const std::string& textBytes, bool trailingZero = true);

/** The largest block any loader of the effect takes. */
inline constexpr size_t largestBlock = 16 * 1024 * 1024;

/** A valid effect state (the mix at 0.5), padded after its root with white space to a block of
    this many bytes. */
juce::MemoryBlock validBlockOfSize (size_t size);

/** The XML text of a block, or an empty string when the block does not qualify. */
juce::String unwrap (const juce::MemoryBlock& block);

/** The effect's own state text: every parameter given, and the listed nodes. */
struct NodeEntry
{
    int index;
    double frequencyHz;
    double gainDb;
};

juce::String effectState (const juce::StringPairArray& parameterValues, const std::vector<NodeEntry>& nodes, int selectedNode);

/** Every parameter ID with its default value, as state text gives it. */
juce::StringPairArray defaultParameterValues();

/** A state that the framework's VST3 hosting hands to a plug-in, holding the effect's block as
    its component state. */
juce::MemoryBlock vst3HostState (const juce::MemoryBlock& effectBlock);
} // namespace StateBlock
