#pragma once

#include <cmath>

#include <juce_dsp/juce_dsp.h>

#include "dsp/ResonatorBank.h"
#include "processor/PluginProcessor.h"
#include "support/ReferenceFilterBank.h"

namespace KelvarisLumTesting
{
/** The filter bank as block processing ran it before the resonator bank, kept as the
    reference: one framework IIR filter per slot, channel and stage, one shared coefficient
    object per slot and side, the cascade run slot by slot, channel by channel, sample by
    sample and stage by stage, and a cascade whose output stops being finite reset alone. */
class ScalarFilterBank
{
public:
    static constexpr int slots = KelvarisLumAudioProcessor::kMaxNodes;
    static constexpr int channels = KelvarisLumAudioProcessor::kMaxChannels;
    static constexpr int stages = KelvarisLumAudioProcessor::kMaxStages;

    ScalarFilterBank()
    {
        for (int slot = 0; slot < slots; ++slot)
            for (int side = 0; side < channels; ++side)
            {
                shared[slot][side] = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

                for (auto& filter : filters[slot][side])
                {
                    filter.coefficients = shared[slot][side];
                    filter.reset();
                }
            }
    }

    void reset()
    {
        for (auto& slot : filters)
            for (auto& side : slot)
                for (auto& filter : side)
                    filter.reset();
    }

    void setBandPass (int slot, int side, double sampleRate, float hz, float q)
    {
        *shared[slot][side] = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (sampleRate, hz, q);
    }

    /** Any band-pass-shaped biquad (b1 = 0, b2 = -b0), also an unstable or broken one. */
    void setCoefficients (int slot, int side, const KelvarisLum::Dsp::BandPassCoefficients& c)
    {
        *shared[slot][side] = std::array<float, 6> { c.b0, 0.0f, -c.b0, 1.0f, c.a1, c.a2 };
    }

    /** What block processing asks of its filters for this snapshot and steepness: the active
        slots with their linear gains, the cascade length and the stage gain. */
    static KelvarisLum::Dsp::ResonatorBlock blockFor (const KelvarisLumAudioProcessor::NodeArray& snapshot, float steepness)
    {
        KelvarisLum::Dsp::ResonatorBlock block;

        for (int slot = 0; slot < slots; ++slot)
        {
            block.active[(size_t) slot] = snapshot[(size_t) slot].active;
            block.gain[(size_t) slot] = juce::Decibels::decibelsToGain (snapshot[(size_t) slot].gainDb);
        }

        block.stageCount = KelvarisLumReference::stageCountFor (steepness);
        block.stageGain = juce::Decibels::decibelsToGain (3.0f * (float) (block.stageCount - 1));
        return block;
    }

    /** The coefficients of every active slot and side, worked out as block processing did:
        the processor's node-frequency rule per slot and side (each call reading the live
        table and the parameters) and the framework's band-pass. */
    void renewCoefficients (const KelvarisLumAudioProcessor& processor, const KelvarisLumAudioProcessor::NodeArray& snapshot,
                            double sampleRate, float q)
    {
        for (int slot = 0; slot < slots; ++slot)
            if (snapshot[(size_t) slot].active)
                for (int side = 0; side < channels; ++side)
                    setBandPass (slot, side, sampleRate,
                                 processor.getEffectiveNodeFrequency (snapshot[(size_t) slot], slot, side == 1), q);
    }

    /** The wet sum of each channel (written, not added to), as the bank's process() gives it. */
    void process (const KelvarisLum::Dsp::ResonatorBlock& block, const float* const* input, float* const* wet,
                  int numChannels, int numSamples)
    {
        const juce::ScopedNoDenormals noDenormals;

        for (int c = 0; c < numChannels; ++c)
            std::fill (wet[c], wet[c] + numSamples, 0.0f);

        for (int slot = 0; slot < slots; ++slot)
        {
            if (! block.active[(size_t) slot])
                continue;

            for (int c = 0; c < numChannels; ++c)
            {
                auto* cascade = filters[slot][c];

                for (int j = 0; j < numSamples; ++j)
                {
                    auto y = input[c][j];

                    for (int stage = 0; stage < block.stageCount; ++stage)
                        y = cascade[stage].processSample (y);

                    if (! std::isfinite (y))
                    {
                        for (int stage = 0; stage < stages; ++stage)
                            cascade[stage].reset();

                        y = 0.0f;
                    }

                    wet[c][j] += block.stageGain * (block.gain[(size_t) slot] * y);
                }
            }
        }
    }

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    juce::dsp::IIR::Filter<float> filters[slots][channels][stages];
    Coefficients::Ptr shared[slots][channels];
};
} // namespace KelvarisLumTesting
