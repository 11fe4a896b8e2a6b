#pragma once

#include <cmath>

#include <juce_dsp/juce_dsp.h>

#include "dsp/ResonatorBank.h"
#include "processor/PluginProcessor.h"

namespace KelvarisLumTesting
{
/** The filter bank as block processing ran it before the resonator bank, kept as the record
    of what the effect played before its stages became state-variable filters, and as the
    scalar path the benchmark measures the bank against: one framework IIR filter (transposed
    direct form II, in float) per slot, channel and stage, one shared coefficient object per
    slot and side, the framework's band-pass for every active slot and side in every block,
    the cascade run slot by slot, channel by channel, sample by sample and stage by stage,
    and a cascade whose output stops being finite reset alone. */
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
