#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "support/FilterBankInputs.h"
#include "support/NamedCases.h"
#include "support/ProcessorTestAccess.h"
#include "support/ProcessorTestHelpers.h"
#include "support/ReferenceResonatorBank.h"

using namespace KelvarisLumTest;
using namespace KelvarisLumTesting;

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

/** One node through the steepest and most resonant cascade (four stages, Q 240), where a
    band-pass rings longest. */
void ringLongest (KelvarisLumAudioProcessor& processor, double sampleRate, int blockSize, float nodeHz, float gainDb)
{
    processor.prepareToPlay (sampleRate, blockSize);
    processor.addNode (nodeHz, gainDb);
    setParameter (processor, "steepness", 1.0f);
    setParameter (processor, "resonance", 1.0f);
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

struct BrokenSampleCase
{
    const char* name;
    float value;
    float mix;
    float noise;
};

// A broken plug-in upstream sends one sample far beyond any level a signal reaches, or one
// that is no number at all.
const BrokenSampleCase brokenSampleCases[] {
    { "OneE5", 1.0e5f, 1.0f, 0.0f },
    { "MinusOneE5", -1.0e5f, 1.0f, 0.0f },
    { "OneE10", 1.0e10f, 1.0f, 0.0f },
    { "MinusOneE10", -1.0e10f, 1.0f, 0.0f },
    { "OneE30", 1.0e30f, 1.0f, 0.0f },
    { "OneE37", 1.0e37f, 1.0f, 0.0f },
    { "MinusOneE37", -1.0e37f, 1.0f, 0.0f },
    { "Infinity", kInfinity, 1.0f, 0.0f },
    { "MinusInfinity", -kInfinity, 1.0f, 0.0f },
    { "NotANumber", kNotANumber, 1.0f, 0.0f },
    // The dry part plays the broken sample itself, limited; the filters hear silence.
    { "OneE30HalfDry", 1.0e30f, 0.5f, 0.0f },
    { "NotANumberHalfDry", kNotANumber, 0.5f, 0.0f },
    // The noise still plays at that sample.
    { "OneE10WithNoise", 1.0e10f, 1.0f, 0.6f },
};

void PrintTo (const BrokenSampleCase& row, std::ostream* os)
{
    *os << row.name;
}

class BrokenSample : public ::testing::TestWithParam<BrokenSampleCase>
{
};
} // namespace

// The filters take a broken sample as silence: from the next sample on, the output is bit for
// bit the output of the same signal with a 0 in its place, while the node keeps ringing with
// what it played before. Half a second after it is enough to tell: at this node a sample of
// 1e5 held the output at the limit for 5 seconds, one of 1e10 for 17, one of 1e30 for more
// than 30.
TEST_P (BrokenSample, PlaysAsSilenceThroughTheFilters)
{
    const auto& row = GetParam();
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int brokenBlock = 3, brokenSample = 100;

    KelvarisLumAudioProcessor broken, clean;

    for (auto* processor : { &broken, &clean })
    {
        ringLongest (*processor, rate, blockSize, 100.0f, 0.0f);
        setParameter (*processor, "mix", row.mix);
        setParameter (*processor, "noise", row.noise);
    }

    for (int b = 0; b < 50; ++b)
    {
        auto brokenBlockBuffer = makeSine (2, blockSize, rate, 100.0, 0.25f, b * blockSize);
        auto cleanBlockBuffer = brokenBlockBuffer;

        if (b == brokenBlock)
        {
            brokenBlockBuffer.setSample (0, brokenSample, row.value);
            cleanBlockBuffer.setSample (0, brokenSample, 0.0f);
        }

        process (broken, brokenBlockBuffer);
        process (clean, cleanBlockBuffer);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < blockSize; ++j)
            {
                const auto out = brokenBlockBuffer.getSample (c, j);

                if (b == brokenBlock && c == 0 && j == brokenSample)
                {
                    ASSERT_TRUE (std::abs (out) <= 0.98f) << out;
                }
                else
                {
                    ASSERT_TRUE (sameBits (out, cleanBlockBuffer.getSample (c, j)))
                        << out << " beside " << cleanBlockBuffer.getSample (c, j) << ": block " << b << ", channel "
                        << c << ", sample " << j;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P (Values, BrokenSample, ::testing::ValuesIn (brokenSampleCases), NamedCase());

namespace
{
struct LoudSignalCase
{
    const char* name;
    double sampleRate;
    float nodeHz;
    float amplitude;
};

// A full-scale square wave at the node is the loudest a signal within full scale makes a
// resonator: its fundamental is 4/pi of full scale. Beside it a signal 60 dB over full scale,
// which a float signal path carries.
const LoudSignalCase loudSignalCases[] {
    { "FullScaleAt18HzAt44100", 44100.0, 18.0f, 1.0f },
    { "FullScaleAt1kHzAt48000", 48000.0, 1000.0f, 1.0f },
    { "FullScaleAtTheTopAt96000", 96000.0, 22000.0f, 1.0f },
    { "FullScaleAt100HzAt192000", 192000.0, 100.0f, 1.0f },
    { "SixtyDecibelsOverAt250HzAt48000", 48000.0, 250.0f, 1000.0f },
};

void PrintTo (const LoudSignalCase& row, std::ostream* os)
{
    *os << row.name;
}

class LoudSignal : public ::testing::TestWithParam<LoudSignalCase>
{
};
} // namespace

// No real signal is taken for a broken one: at +24 dB node gain through the steepest, most
// resonant cascade, the filters hear every sample, as the double-precision bank that has no
// such rule does.
TEST_P (LoudSignal, IsFilteredLikeAnyOther)
{
    const auto& row = GetParam();
    constexpr int blockSize = 256;

    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    ringLongest (processor, row.sampleRate, blockSize, row.nodeHz, 24.0f);

    const auto snapshot = processor.copyNodes();
    const auto steepness = rawParameter (processor, "steepness");
    const auto filters = filterBlockFor (snapshot, steepness);
    ReferenceResonatorBank reference;
    renewBandPasses (reference, processor, snapshot, row.sampleRate,
                     KelvarisLumReference::qFor (steepness, rawParameter (processor, "resonance")));

    const auto blocks = (int) (0.5 * row.sampleRate) / blockSize;
    // The float band-pass sits a hair off the double one, which a tone right at a Q-240
    // resonance shows at about 1e-4 of the largest wet sum the node's gain makes of it; a
    // silenced signal would be off by all of it.
    const auto tolerance = 1.0e-3 * (double) (row.amplitude * filters.gain[0] * filters.stageGain);

    for (int b = 0; b < blocks; ++b)
    {
        auto block = makeSine (2, blockSize, row.sampleRate, row.nodeHz, 1.0f, b * blockSize);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < blockSize; ++j)
                block.setSample (c, j, block.getSample (c, j) >= 0.0f ? row.amplitude : -row.amplitude);

        const auto input = block;
        process (processor, block);

        juce::AudioBuffer<double> expected (2, blockSize);
        reference.process (filters, input.getArrayOfReadPointers(), expected.getArrayOfWritePointers(), 2, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < blockSize; ++j)
            {
                const auto wet = (double) access.wetBuffer().getSample (c, j);
                const auto want = expected.getSample (c, j);
                ASSERT_LE (std::abs (wet - want), tolerance)
                    << wet << " beside " << want << ": block " << b << ", channel " << c << ", sample " << j;
            }
    }
}

INSTANTIATE_TEST_SUITE_P (Signals, LoudSignal, ::testing::ValuesIn (loudSignalCases), NamedCase());

// The match measures the dry level as the filters heard it: one broken sample in the window
// would otherwise outweigh five seconds of signal and ask for the loudest output gain.
TEST (BrokenSampleInTheMatch, CountsAsSilence)
{
    const float values[] { 1.0e5f, -1.0e37f, kInfinity, kNotANumber };

    for (const auto value : values)
    {
        SCOPED_TRACE (value);
        constexpr double rate = 44100.0;
        constexpr int blockSize = 1024;
        KelvarisLumAudioProcessor broken, clean;
        float gainDb[2] {};
        bool failed[2] { true, true };

        for (auto* processor : { &broken, &clean })
        {
            processor->prepareToPlay (rate, blockSize);
            processor->addNode (500.0f, 0.0f);
            setParameter (*processor, "steepness", 0.0f);
            processor->requestOutputMatch();
        }

        for (int b = 0; b < 220 && (broken.isOutputMatchBusy() || clean.isOutputMatchBusy()); ++b)
        {
            auto brokenBlockBuffer = makeSine (2, blockSize, rate, 500.0, 0.3f, b * blockSize);
            auto cleanBlockBuffer = brokenBlockBuffer;

            if (b == 40)
            {
                brokenBlockBuffer.setSample (1, 7, value);
                cleanBlockBuffer.setSample (1, 7, 0.0f);
            }

            process (broken, brokenBlockBuffer);
            process (clean, cleanBlockBuffer);
        }

        ASSERT_TRUE (broken.takeOutputMatchResult (gainDb[0], failed[0]));
        ASSERT_TRUE (clean.takeOutputMatchResult (gainDb[1], failed[1]));
        EXPECT_FALSE (failed[0]);
        EXPECT_FALSE (failed[1]);
        EXPECT_EQ (gainDb[0], gainDb[1]);
    }
}
