#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/ResonatorBank.h"
#include "processor/PluginProcessor.h"
#include "support/ReferenceFilterBank.h"

namespace KelvarisLumTesting
{
/** What block processing asks of its filters for this snapshot and steepness: the active
    slots with their linear gains, the cascade length and the stage gain. */
inline KelvarisLum::Dsp::ResonatorBlock filterBlockFor (const KelvarisLumAudioProcessor::NodeArray& snapshot,
                                                        float steepness)
{
    KelvarisLum::Dsp::ResonatorBlock block;

    for (size_t slot = 0; slot < snapshot.size(); ++slot)
    {
        block.active[slot] = snapshot[slot].active;
        block.gain[slot] = juce::Decibels::decibelsToGain (snapshot[slot].gainDb);
    }

    block.stageCount = KelvarisLumReference::stageCountFor (steepness);
    block.stageGain = juce::Decibels::decibelsToGain (3.0f * (float) (block.stageCount - 1));
    return block;
}

/** Gives a bank the band-pass of every active slot and side, worked out as block processing
    did before it kept them: the processor's node-frequency rule per slot and side (each call
    reading the live table and the parameters), then the bank's own design. */
template <typename Bank>
void renewBandPasses (Bank& bank, const KelvarisLumAudioProcessor& processor,
                      const KelvarisLumAudioProcessor::NodeArray& snapshot, double sampleRate, float q)
{
    for (int slot = 0; slot < (int) snapshot.size(); ++slot)
        if (snapshot[(size_t) slot].active)
            for (int side = 0; side < KelvarisLumAudioProcessor::kMaxChannels; ++side)
                bank.setBandPass (slot, side, sampleRate,
                                  processor.getEffectiveNodeFrequency (snapshot[(size_t) slot], slot, side == 1), q);
}
} // namespace KelvarisLumTesting
