#include <gtest/gtest.h>

#include <random>

#include "dsp/ResonatorBank.h"
#include "support/Figures.h"
#include "support/InstructionSets.h"
#include "support/ReferenceFilterBank.h"
#include "support/ScalarFilterBank.h"

using namespace KelvarisLumTesting;
using KelvarisLum::Dsp::ResonatorBank;
using KelvarisLum::Dsp::ResonatorBlock;

namespace
{
struct FixedCase
{
    const char* name;
    double sampleRate;
    float hz;
    float q;
    int stages;
};

// From the lowest frequency to the top clamp, at the widest and the highest Q the settings
// reach; on both sides of a quarter of the sample rate, where the stage changes how it
// updates its band-pass state.
const FixedCase fixedCases[] {
    { "Default1kHzQ68At48k", 48000.0, 1000.0f, 68.02f, 4 },
    { "Lowest18HzQ240At48k", 48000.0, 18.0f, 240.0f, 4 },
    { "Lowest18HzQ240At192k", 192000.0, 18.0f, 240.0f, 4 },
    { "Lowest18HzQ1At22050", 22050.0, 18.0f, 1.0f, 2 },
    { "Bass110HzQ192At48k", 48000.0, 110.0f, 192.0f, 4 },
    { "Mid3520HzQ192At48k", 48000.0, 3520.0f, 192.0f, 4 },
    { "Wide1kHzQ1OneStage", 48000.0, 1000.0f, 1.0f, 1 },
    { "QuarterRateQ240At48k", 48000.0, 12000.0f, 240.0f, 4 },
    { "JustAboveAQuarterQ240At48k", 48000.0, 12500.0f, 240.0f, 4 },
    { "Top22kHzQ240At48k", 48000.0, 22000.0f, 240.0f, 4 },
    { "Top22kHzQ1At48k", 48000.0, 22000.0f, 1.0f, 4 },
    { "Top20286HzQ240At44100", 44100.0, 20286.0f, 240.0f, 4 },
    { "Top22kHzQ240At192k", 192000.0, 22000.0f, 240.0f, 3 },
};

void PrintTo (const FixedCase& row, std::ostream* os)
{
    *os << row.name;
}

class FixedCoefficients : public OnEveryInstructionSet<FixedCase>
{
};
} // namespace

// For fixed coefficients the state-variable stage and the direct form are one transfer
// function. Fed a tone at the centre and noise, the lanes follow the direct form in double
// precision within 1e-4 of the peak (and 1e-9 of the full-scale input, where the band lets
// almost nothing through), and at least as closely as the float direct form the effect ran
// before; the double model the other tests hold the lanes to (a damped rotation) agrees with
// it to double rounding. (A float coefficient places the centre within half an ulp of its value; at
// Q 240 over four stages that alone moves a tone at the centre by up to about 7e-5 of its
// level.)
TEST_P (FixedCoefficients, TheLanesFollowTheDoubleDirectFormAtLeastAsCloselyAsTheOldFloats)
{
    const auto& row = this->row();

    ResonatorBank bank;
    bank.prepare (this->set());
    ASSERT_EQ (bank.getInstructionSet(), this->set());
    ScalarFilterBank old;
    KelvarisLumReference::DirectFormBandPass directForm[4];
    KelvarisLumReference::BandPassStage rotation[4];

    bank.setCoefficients (0, 0, KelvarisLum::Dsp::makeBandPass (row.sampleRate, row.hz, row.q));
    old.setBandPass (0, 0, row.sampleRate, row.hz, row.q);

    for (int stage = 0; stage < row.stages; ++stage)
    {
        directForm[stage].set (row.sampleRate, row.hz, row.q);
        rotation[stage].set (row.sampleRate, row.hz, row.q);
    }

    ResonatorBlock block;
    block.active[0] = true;
    block.gain[0] = 1.0f;
    block.stageCount = row.stages;
    block.stageGain = 1.0f;

    constexpr int blockSize = 512;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float input[blockSize], wet[blockSize], oldWet[blockSize];
    const float* inputs[] { input };
    float* wets[] { wet };
    float* oldWets[] { oldWet };
    double largest = 0.0, largestOfTheOldFloats = 0.0, largestOfTheDoubleModel = 0.0, peak = 0.0;

    for (int b = 0; b < 200; ++b)
    {
        for (int j = 0; j < blockSize; ++j)
        {
            const auto t = (double) (b * blockSize + j) / row.sampleRate;
            input[j] = 0.5f * (float) std::sin (2.0 * KelvarisLumReference::pi * (double) row.hz * t) + 0.5f * noise (random);
        }

        bank.process (block, inputs, wets, 1, blockSize);
        old.process (block, inputs, oldWets, 1, blockSize);

        for (int j = 0; j < blockSize; ++j)
        {
            double expected = input[j], model = input[j];

            for (int stage = 0; stage < row.stages; ++stage)
            {
                expected = directForm[stage].run (expected);
                model = rotation[stage].run (model);
            }

            largest = std::max (largest, std::abs ((double) wet[j] - expected));
            largestOfTheOldFloats = std::max (largestOfTheOldFloats, std::abs ((double) oldWet[j] - expected));
            largestOfTheDoubleModel = std::max (largestOfTheDoubleModel, std::abs (model - expected));
            peak = std::max (peak, std::abs (expected));
        }
    }

    EXPECT_LE (largest, 1.0e-4 * peak + 1.0e-9);
    EXPECT_LE (largest, largestOfTheOldFloats);
    EXPECT_LE (largestOfTheDoubleModel, 1.0e-8 * peak);
    RecordProperty ("peak", figure (peak));
    RecordProperty ("lanes", figure (largest));
    RecordProperty ("old_floats", figure (largestOfTheOldFloats));
    RecordProperty ("double_model", figure (largestOfTheDoubleModel));
}

INSTANTIATE_TEST_SUITE_P (Cases, FixedCoefficients,
                          ::testing::Combine (::testing::ValuesIn (fixedCases), ::testing::ValuesIn (allInstructionSets)),
                          NamedCaseOnInstructionSet());
