#pragma once

#include "support/ProcessorDriving.h"

#include <array>
#include <optional>
#include <string>

/** Building state blocks by hand and comparing what a processor holds. */
namespace KelvarisLumTesting
{
/** The block layout around text bytes, which need not be valid UTF-8: magic, stated text
    length, the bytes, a zero byte. */
inline juce::MemoryBlock stateBlockOfBytes (const std::string& textBytes, std::optional<std::int32_t> statedLength = std::nullopt,
                                            std::uint32_t magic = 0x21324356u, bool trailingZero = true)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (statedLength.value_or ((std::int32_t) textBytes.size()));
    out.write (textBytes.data(), textBytes.size());

    if (trailingZero)
        out.writeByte (0);

    return out.getMemoryBlock();
}

/** The block layout around a text: magic, stated text length, the text, a zero byte. */
inline juce::MemoryBlock stateBlock (const juce::String& xmlText, std::optional<std::int32_t> statedLength = std::nullopt,
                                     std::uint32_t magic = 0x21324356u, bool trailingZero = true)
{
    return stateBlockOfBytes (xmlText.toStdString(), statedLength, magic, trailingZero);
}

inline juce::MemoryBlock savedState (KelvarisLumAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (KelvarisLumAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** The XML text of a written block (after the 8-byte header, without the zero byte). */
inline juce::String savedText (const juce::MemoryBlock& block)
{
    if (block.getSize() < 9)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

inline std::unique_ptr<juce::XmlElement> savedXml (KelvarisLumAudioProcessor& processor)
{
    return juce::parseXML (savedText (savedState (processor)));
}

inline int selectionOf (const KelvarisLumAudioProcessor& processor)
{
    const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
    return processor.selectedNode;
}

/** Everything a restore may change: the 17 parameter values, all slots and the selection. */
struct ProcessorSnapshot
{
    std::array<float, 17> parameterValues {};
    KelvarisLumAudioProcessor::NodeArray nodes {};
    int selection = -1;

    static ProcessorSnapshot of (const KelvarisLumAudioProcessor& processor)
    {
        ProcessorSnapshot snapshot;

        for (size_t i = 0; i < snapshot.parameterValues.size(); ++i)
            snapshot.parameterValues[i] = parameterValue (processor, parameterIds[i]);

        snapshot.nodes = processor.copyNodes();
        snapshot.selection = selectionOf (processor);
        return snapshot;
    }

    bool operator== (const ProcessorSnapshot& other) const
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].active != other.nodes[i].active || nodes[i].frequencyHz != other.nodes[i].frequencyHz
                || nodes[i].gainDb != other.nodes[i].gainDb)
                return false;

        return parameterValues == other.parameterValues && selection == other.selection;
    }
};
} // namespace KelvarisLumTesting
