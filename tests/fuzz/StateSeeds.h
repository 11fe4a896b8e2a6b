#pragma once

#include "FuzzCorpus.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlockReader.h"

#include <cstring>
#include <string>

/** Blocks that processors save: a new one, one far from its defaults with nodes and a
    selection, and one with all 32 nodes. */
namespace KelvarisLumFuzz
{
inline std::vector<juce::MemoryBlock> savedStateBlocks()
{
    std::vector<juce::MemoryBlock> blocks;
    const auto save = [&blocks] (KelvarisLumAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        blocks.push_back (block);
    };

    KelvarisLumAudioProcessor fresh;
    save (fresh);

    KelvarisLumAudioProcessor changed;
    changed.addNode (123.0f, -4.0f);
    changed.addNode (987.5f, 5.5f);
    changed.addNode (2500.0f, -12.0f);

    for (auto* parameter : changed.getParameters())
        parameter->setValueNotifyingHost (0.37f);

    save (changed);

    KelvarisLumAudioProcessor full;

    for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
        full.addNode (30.0f * (float) (i + 1), (float) (i % 49) - 24.0f);

    save (full);
    return blocks;
}

/** The saved blocks, a hand-annotated one, and one near the largest size that holds the class
    of text on which the framework's parser takes time with the square of the size: a saved
    state with one more root value of references, for which the parser copies the whole value
    again for each. A fuzzer starts from it, so the class is in reach in a short run. */
inline std::vector<juce::MemoryBlock> stateSeeds()
{
    auto blocks = savedStateBlocks();
    const auto& saved = blocks[1];
    const auto text = std::string (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);
    const auto rootName = text.find ("<PARAMETERS") + std::strlen ("<PARAMETERS");
    const auto stateBlockOf = [] (const std::string& xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.size());
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    auto annotated = text;
    annotated.insert (annotated.find ("<PARAM "), "<!-- a note --><![CDATA[text]]>");
    annotated.insert (rootName - std::strlen ("<PARAMETERS"), "<?editor?><!-- by hand -->");
    blocks.push_back (stateBlockOf (annotated));

    constexpr std::size_t nearTheLargest = KelvarisLum::maxStateBlockBytes - 4096;
    std::string references;
    references.reserve (nearTheLargest);

    while (references.size() + 5 < nearTheLargest - text.size())
        references += "&amp;";

    blocks.push_back (stateBlockOf (std::string (text).insert (rootName, " note=\"" + references + "\"")));
    return blocks;
}
} // namespace KelvarisLumFuzz
