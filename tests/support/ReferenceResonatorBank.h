#pragma once

#include <cmath>

#include "dsp/ResonatorBank.h"
#include "support/ReferenceFilterBank.h"

namespace KelvarisLumTesting
{
/** The resonator bank in double precision, written straight from the band-pass's definition
    (KelvarisLumReference::BandPassStage): the same slots, channels and stages, the same
    states kept across coefficient changes and while a slot rests or runs fewer stages, a
    cascade whose output stops being finite reset alone at that sample. What the float bank
    is held to. */
class ReferenceResonatorBank
{
public:
    static constexpr int slots = KelvarisLum::Dsp::ResonatorBank::maxSlots;
    static constexpr int channels = KelvarisLum::Dsp::ResonatorBank::maxChannels;
    static constexpr int stages = KelvarisLum::Dsp::ResonatorBank::maxStages;

    void reset()
    {
        for (auto& slot : cascades)
            for (auto& side : slot)
                for (auto& stage : side)
                    stage.reset();
    }

    /** Every stage of one slot and side; the states stay. */
    void setBandPass (int slot, int side, double sampleRate, float hz, float q)
    {
        for (auto& stage : cascades[slot][side])
            stage.set (sampleRate, hz, q);
    }

    /** The wet sum of each channel (written, not added to), as the bank's process() gives it. */
    void process (const KelvarisLum::Dsp::ResonatorBlock& block, const float* const* input, double* const* wet,
                  int numChannels, int numSamples)
    {
        for (int c = 0; c < numChannels; ++c)
            std::fill (wet[c], wet[c] + numSamples, 0.0);

        for (int slot = 0; slot < slots; ++slot)
        {
            if (! block.active[(size_t) slot])
                continue;

            for (int c = 0; c < numChannels; ++c)
            {
                auto* cascade = cascades[slot][c];

                for (int j = 0; j < numSamples; ++j)
                {
                    double y = input[c][j];

                    for (int stage = 0; stage < block.stageCount; ++stage)
                        y = cascade[stage].run (y);

                    if (! std::isfinite (y))
                    {
                        for (int stage = 0; stage < stages; ++stage)
                            cascade[stage].reset();

                        y = 0.0;
                    }

                    wet[c][j] += (double) block.stageGain * ((double) block.gain[(size_t) slot] * y);
                }
            }
        }
    }

private:
    KelvarisLumReference::BandPassStage cascades[slots][channels][stages] {};
};
} // namespace KelvarisLumTesting
