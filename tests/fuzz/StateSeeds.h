#pragma once

#include "FuzzCorpus.h"
#include "processor/PluginProcessor.h"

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
} // namespace KelvarisLumFuzz
