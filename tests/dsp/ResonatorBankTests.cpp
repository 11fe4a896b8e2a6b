#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/ResonatorBank.h"
#include "support/InstructionSets.h"
#include "support/ReferenceResonatorBank.h"

using namespace KelvarisLumTesting;
using KelvarisLum::Dsp::ResonatorBank;
using KelvarisLum::Dsp::ResonatorBlock;

namespace
{
constexpr int kSlots = ResonatorBank::maxSlots;

/** The bank on one instruction set beside the double-precision bank it is held to, and, on a
    set above the baseline, beside the baseline's bank too, all fed alike. */
class BankBesideReference
{
public:
    BankBesideReference (InstructionSet set, double rate) : sampleRate (rate)
    {
        bank.prepare (set);

        if (set != InstructionSet::sse2)
        {
            baseline = std::make_unique<ResonatorBank>();
            baseline->prepare (InstructionSet::sse2);
        }
    }

    void setBandPass (int slot, float hz, float q)
    {
        // Both sides alike, apart from a small detune that tells them apart.
        for (int side = 0; side < 2; ++side)
            setBandPass (slot, side, hz * (side == 0 ? 0.99f : 1.01f), q);
    }

    void setBandPass (int slot, int side, float hz, float q)
    {
        const auto coefficients = KelvarisLum::Dsp::makeBandPass (sampleRate, hz, q);
        bank.setCoefficients (slot, side, coefficients);
        reference.setBandPass (slot, side, sampleRate, hz, q);

        if (baseline != nullptr)
            baseline->setCoefficients (slot, side, coefficients);
    }

    void reset()
    {
        bank.reset();
        reference.reset();

        if (baseline != nullptr)
            baseline->reset();
    }

    /** One block through all; the wet sums land in `wet` and `expected` (and the baseline's in
        `baselineWet`, when there is a baseline bank). */
    void process (const ResonatorBlock& block, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& wet,
                  juce::AudioBuffer<double>& expected)
    {
        const auto channels = input.getNumChannels();
        const auto n = input.getNumSamples();
        wet.setSize (channels, n, false, false, true);
        expected.setSize (channels, n, false, false, true);
        bank.process (block, input.getArrayOfReadPointers(), wet.getArrayOfWritePointers(), channels, n);
        reference.process (block, input.getArrayOfReadPointers(), expected.getArrayOfWritePointers(), channels, n);

        if (baseline != nullptr)
        {
            baselineWet.setSize (channels, n, false, false, true);
            baseline->process (block, input.getArrayOfReadPointers(), baselineWet.getArrayOfWritePointers(), channels, n);
        }
    }

    /** The bits of the baseline's bank, where there is one: every kernel computes alike. */
    bool sameBitsAsTheBaseline (const juce::AudioBuffer<float>& wet) const
    {
        if (baseline == nullptr)
            return true;

        for (int c = 0; c < wet.getNumChannels(); ++c)
            for (int j = 0; j < wet.getNumSamples(); ++j)
                if (std::memcmp (wet.getReadPointer (c) + j, baselineWet.getReadPointer (c) + j, sizeof (float)) != 0)
                    return false;

        return true;
    }

    const double sampleRate;
    ResonatorBank bank;
    ReferenceResonatorBank reference;
    std::unique_ptr<ResonatorBank> baseline;
    juce::AudioBuffer<float> baselineWet;
};

/** Float rounding, nothing more: within 1e-5 of the double bank, relative above 1. */
bool withinRounding (float value, double expected)
{
    return std::abs ((double) value - expected) <= 1.0e-5 * std::max (1.0, std::abs (expected));
}

juce::AudioBuffer<float> testSignal (int channels, int numSamples, std::int64_t firstSample, double sampleRate,
                                     juce::Random& random)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < numSamples; ++j)
        {
            const auto t = (double) (firstSample + j) / sampleRate;
            const auto tone = 0.3 * std::sin (juce::MathConstants<double>::twoPi * (110.0 + 50.0 * c) * t);
            buffer.setSample (c, j, (float) tone + 0.4f * (random.nextFloat() - 0.5f));
        }

    return buffer;
}

/** A frequency for each slot, spread from the lowest clamp to the highest, so that lanes side
    by side in one vector hold very different filters. */
float slotFrequency (int slot, double sampleRate)
{
    const auto top = std::min ((float) (0.46 * sampleRate), 22000.0f);
    const auto position = (float) ((slot * 11) % kSlots) / (float) (kSlots - 1);
    return 18.0f * std::pow (top / 18.0f, position);
}

enum class Selection
{
    all,        // every slot
    packed,     // slots 0 .. 6
    scattered,  // three slots far apart
    last,       // slot 31 alone
};

bool isSelected (Selection selection, int slot)
{
    switch (selection)
    {
        case Selection::all: return true;
        case Selection::packed: return slot < 7;
        case Selection::scattered: return slot == 2 || slot == 17 || slot == 29;
        case Selection::last: return slot == 31;
    }

    return false;
}

struct LaneCase
{
    const char* name;
    int channels;
    int stageCount;
    Selection selection;
    std::vector<int> blockSizes; // played in turn
    float q;
    bool changesBetweenBlocks;   // selection, stage count and tuning change, a reset comes in between
};

const LaneCase laneCases[] {
    { "OneStageStereoAll", 2, 1, Selection::all, { 512, 64, 1, 3 }, 68.02f, false },
    { "TwoStagesMonoAll", 1, 2, Selection::all, { 17, 200, 2 }, 192.0f, false },
    { "ThreeStagesStereoPacked", 2, 3, Selection::packed, { 64, 65, 1 }, 240.0f, false },
    { "FourStagesStereoAll", 2, 4, Selection::all, { 4096 }, 240.0f, false },
    { "FourStagesMonoScattered", 1, 4, Selection::scattered, { 3, 128, 1000 }, 1.0f, false },
    // Six lanes: one group of eight, run sample by sample through the cascade, beside two
    // groups of four, run stage by stage.
    { "FourStagesStereoScattered", 2, 4, Selection::scattered, { 64, 100, 7 }, 192.0f, false },
    { "FourStagesStereoLastSlot", 2, 4, Selection::last, { 1, 2, 3, 17 }, 240.0f, false },
    { "ChangingSelectionAndStages", 2, 4, Selection::all, { 37, 512, 1, 64 }, 120.0f, true },
};

void PrintTo (const LaneCase& row, std::ostream* os)
{
    *os << row.name;
}

class Lanes : public OnEveryInstructionSet<LaneCase>
{
};
} // namespace

// Every lane follows its own cascade in double precision within float rounding, and every
// instruction set gives the baseline's bits. Only one slot has a gain in each block, so each
// channel's wet sum is that one lane's output, and the listened slot moves on from block to
// block.
TEST_P (Lanes, EveryLaneFollowsTheDoubleCascadeWithTheBaselinesBits)
{
    const auto& row = this->row();
    const auto set = this->set();

    constexpr double rate = 48000.0;
    BankBesideReference banks (set, rate);
    ASSERT_EQ (banks.bank.getInstructionSet(), set);

    for (int slot = 0; slot < kSlots; ++slot)
        banks.setBandPass (slot, slotFrequency (slot, rate), row.q);

    ResonatorBlock block;
    block.stageCount = row.stageCount;
    block.stageGain = std::pow (10.0f, 0.15f * (float) (row.stageCount - 1));

    juce::Random random (3);
    juce::AudioBuffer<float> wet;
    juce::AudioBuffer<double> expected;
    std::int64_t position = 0;
    int listened = 0;

    for (int b = 0; b < 48; ++b)
    {
        for (int slot = 0; slot < kSlots; ++slot)
            block.active[(size_t) slot] = isSelected (row.selection, slot);

        if (row.changesBetweenBlocks)
        {
            // Some slots rest and come back, the cascade shortens and grows again: resting
            // slots and unused stages keep their states. Some slots move, keeping theirs.
            for (int slot = 0; slot < kSlots; ++slot)
                if ((slot + b / 3) % 3 == 0)
                    block.active[(size_t) slot] = false;

            block.stageCount = 1 + (b / 2) % 4;

            if (b % 5 == 4)
                for (int slot = b % 3; slot < kSlots; slot += 3)
                    banks.setBandPass (slot, slotFrequency ((slot + b) % kSlots, rate), row.q);

            if (b == 30)
                banks.reset();
        }

        do
            listened = (listened + 1) % kSlots;
        while (! block.active[(size_t) listened]);

        block.gain.fill (0.0f);
        block.gain[(size_t) listened] = 0.7f;

        const auto n = row.blockSizes[(size_t) b % row.blockSizes.size()];
        const auto input = testSignal (row.channels, n, position, rate, random);
        position += n;
        banks.process (block, input, wet, expected);

        for (int c = 0; c < row.channels; ++c)
            for (int j = 0; j < n; ++j)
                ASSERT_TRUE (withinRounding (wet.getSample (c, j), expected.getSample (c, j)))
                    << wet.getSample (c, j) << " beside " << expected.getSample (c, j) << ": block " << b << ", slot "
                    << listened << ", channel " << c << ", sample " << j;

        ASSERT_TRUE (banks.sameBitsAsTheBaseline (wet)) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P (Lanes, Lanes,
                          ::testing::Combine (::testing::ValuesIn (laneCases), ::testing::ValuesIn (allInstructionSets)),
                          NamedCaseOnInstructionSet());

namespace
{
class WetSum : public ::testing::TestWithParam<InstructionSet>
{
};
} // namespace

TEST_P (WetSum, AllLanesTogetherStayWithinRoundingOfTheDoubleSum)
{
    const auto set = GetParam();

    if (! KelvarisLum::Dsp::isSupported (set))
        GTEST_SKIP() << "this CPU has no " << KelvarisLum::Dsp::nameOf (set);

    constexpr double rate = 44100.0;
    BankBesideReference banks (set, rate);

    for (int slot = 0; slot < kSlots; ++slot)
        banks.setBandPass (slot, slotFrequency (slot, rate), 30.0f);

    ResonatorBlock block;
    block.active.fill (true);
    block.stageCount = 3;
    block.stageGain = 1.99526f;

    for (int slot = 0; slot < kSlots; ++slot)
        block.gain[(size_t) slot] = std::pow (10.0f, (float) ((slot % 9) - 4) / 20.0f);

    juce::Random random (8);
    juce::AudioBuffer<float> wet;
    juce::AudioBuffer<double> expected;

    for (int b = 0; b < 20; ++b)
    {
        const auto input = testSignal (2, 300, b * 300, rate, random);
        banks.process (block, input, wet, expected);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 300; ++j)
                ASSERT_TRUE (withinRounding (wet.getSample (c, j), expected.getSample (c, j)))
                    << "block " << b << ", channel " << c << ", sample " << j;
    }

    // The lanes are summed in another order than slot by slot, and in another on each set.
    EXPECT_GT (wet.getMagnitude (0, 0, 300), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Sets, WetSum, ::testing::ValuesIn (allInstructionSets),
                          [] (const ::testing::TestParamInfo<InstructionSet>& row)
                          { return std::string (KelvarisLum::Dsp::nameOf (row.param)); });

namespace
{
enum class Poison
{
    unstableFilter, // a negative Q: poles outside the unit circle, the lane overflows again and again
    nanCoefficient, // not a number from the first sample on
    nanInput,       // one broken input sample reaches every lane of channel 0
};

struct PoisonCase
{
    const char* name;
    Poison poison;
    int stageCount;
};

const PoisonCase poisonCases[] {
    { "UnstableFilterOneStage", Poison::unstableFilter, 1 },
    { "UnstableFilterFourStages", Poison::unstableFilter, 4 },
    { "NanCoefficient", Poison::nanCoefficient, 3 },
    { "NanInputSample", Poison::nanInput, 2 },
};

void PrintTo (const PoisonCase& row, std::ostream* os)
{
    *os << row.name;
}

class PoisonedLane : public OnEveryInstructionSet<PoisonCase>
{
};
} // namespace

// A lane whose output stops being finite is reset alone at that sample and plays 0 there; the
// lanes beside it in the same vector play on as if nothing happened.
TEST_P (PoisonedLane, IsResetAloneAtThatSample)
{
    const auto& row = this->row();
    const auto set = this->set();

    constexpr double rate = 48000.0;
    constexpr int poisoned = 9;
    BankBesideReference banks (set, rate);

    for (int slot = 0; slot < kSlots; ++slot)
        banks.setBandPass (slot, slotFrequency (slot, rate), 50.0f);

    if (row.poison == Poison::unstableFilter)
        banks.setBandPass (poisoned, 1000.0f, -1.0f);
    else if (row.poison == Poison::nanCoefficient)
        banks.setBandPass (poisoned, std::numeric_limits<float>::quiet_NaN(), 50.0f);

    ResonatorBlock block;
    block.active.fill (true);
    block.stageCount = row.stageCount;
    block.stageGain = 1.0f;

    juce::Random random (12);
    juce::AudioBuffer<float> wet;
    juce::AudioBuffer<double> expected;
    int zerosOfThePoisonedLane = 0;

    // Listen to the poisoned slot and to its neighbours in turn.
    const int listenedSlots[] { poisoned, poisoned - 1, poisoned + 1, poisoned, 0, 31 };

    for (int b = 0; b < 60; ++b)
    {
        const auto listened = listenedSlots[b % 6];
        block.gain.fill (0.0f);
        block.gain[(size_t) listened] = 1.0f;

        auto input = testSignal (2, 128, b * 128, rate, random);

        if (row.poison == Poison::nanInput && b == 7)
            input.setSample (0, 50, std::numeric_limits<float>::quiet_NaN());

        banks.process (block, input, wet, expected);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 128; ++j)
            {
                ASSERT_TRUE (std::isfinite (wet.getSample (c, j))) << "block " << b << ", channel " << c << ", sample " << j;

                // A broken input resets the lanes of its channel in both banks alike; an
                // unstable lane overflows far later in double precision, so only the lanes
                // beside it are held to the double bank.
                if (listened != poisoned || row.poison == Poison::nanInput)
                {
                    ASSERT_TRUE (withinRounding (wet.getSample (c, j), expected.getSample (c, j)))
                        << "block " << b << ", slot " << listened << ", channel " << c << ", sample " << j;
                }
                else if (wet.getSample (c, j) == 0.0f)
                {
                    ++zerosOfThePoisonedLane;
                }
            }

        ASSERT_TRUE (banks.sameBitsAsTheBaseline (wet)) << "block " << b;
    }

    if (row.poison == Poison::nanCoefficient)
    {
        EXPECT_EQ (zerosOfThePoisonedLane, 20 * 2 * 128) << "a lane that cannot play plays 0";
    }
    else if (row.poison == Poison::unstableFilter)
    {
        EXPECT_GT (zerosOfThePoisonedLane, 0) << "the poisoned lane was never reset";
    }
}

INSTANTIATE_TEST_SUITE_P (Poisons, PoisonedLane,
                          ::testing::Combine (::testing::ValuesIn (poisonCases), ::testing::ValuesIn (allInstructionSets)),
                          NamedCaseOnInstructionSet());
