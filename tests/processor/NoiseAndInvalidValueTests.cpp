/*
 * Checks the pink noise that the "noise" parameter mixes into the filter input, and that NaN
 * parameter values or invalid stored node values never reach the output. PinkModel repeats the
 * generator from its seed, so each channel's generator can be compared sample by sample through
 * the test access object. The noise tests also require the dry buffer to stay exactly the input.
 * The NaN tests render six blocks with a note-on in each, set one parameter to NaN after the first
 * block, and compare the last block with a clean render.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/ProcessorTestAccess.h"
#include "support/ProcessorTestHelpers.h"

using namespace KelvarisLumTest;

namespace
{
/** The pink-noise generator, written out from its recurrence. */
struct PinkModel
{
    // Each channel gets its own model, started from that channel's seed.
    explicit PinkModel (std::uint32_t firstSeed) : seed (firstSeed) {}

    float next()
    {
        // Linear congruential step; the unsigned arithmetic wraps mod 2^32.
        seed = seed * 1664525u + 1013904223u;
        // The top 23 bits, 0 to 8388607, divided by 4194303.5 give 0 to 2; subtracting 1 gives
        // white noise in −1 to 1.
        const float w = (float) ((double) (seed >> 9) / 4194303.5 - 1.0);
        // Six one-pole sections, all fed the same white value.
        b[0] = 0.99886f * b[0] + 0.0555179f * w;
        b[1] = 0.99332f * b[1] + 0.0750759f * w;
        b[2] = 0.969f * b[2] + 0.153852f * w;
        b[3] = 0.8665f * b[3] + 0.3104856f * w;
        b[4] = 0.55f * b[4] + 0.5329522f * w;
        b[5] = -0.7616f * b[5] - 0.016898f * w;
        // b[6] enters the sum before it is updated, so it carries 0.115926 times the previous
        // white value.
        const float pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * w;
        b[6] = 0.115926f * w;
        return pink * 0.11f;
    }

    std::uint32_t seed;
    // The state starts at zero, so the first output is just the direct coefficients × w × 0.11.
    float b[7] {};
};

// Starting seeds of the channel 0 and channel 1 generators.
constexpr std::uint32_t seedOfChannel[2] { 0x12345678u, 0x87654321u };
} // namespace

TEST (PinkNoise, FirstSamplesOfBothChannelsFollowTheRecurrence)
{
    // No prepareToPlay is called: the generators already hold their seeds after construction.
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);

    // The first white value of channel 0, worked out by hand: seed 0x12345678 becomes
    // 0x12345678 * 1664525 + 1013904223 mod 2^32.
    const std::uint32_t firstSeed = 0x12345678u * 1664525u + 1013904223u;
    const float firstWhite = (float) ((double) (firstSeed >> 9) / 4194303.5 - 1.0);
    // 0.115926 is left out because b[6] is still zero on the first call.
    const float firstPink = (0.0555179f + 0.0750759f + 0.153852f + 0.3104856f + 0.5329522f - 0.016898f + 0.5362f) * firstWhite * 0.11f;

    PinkModel models[2] { PinkModel (seedOfChannel[0]), PinkModel (seedOfChannel[1]) };

    // The two channels are drawn in turn. Matching two independent models shows each channel keeps
    // its own state.
    for (int j = 0; j < 64; ++j)
        for (int c = 0; c < 2; ++c)
        {
            const float sample = access.nextPinkSample (c);
            ASSERT_FLOAT_EQ (sample, models[c].next()) << "channel " << c << ", sample " << j;

            if (j == 0 && c == 0)
            {
                EXPECT_NEAR (sample, firstPink, 1.0e-6f);
            }
        }
}

namespace
{
// One noise row: the raw noise value, whether noise should be mixed in, and its linear gain.
struct NoiseCase
{
    const char* name;
    float rawNoise;
    bool expectNoise;
    float level;
};

// The level is 10^((42 × raw − 48) / 20). Raw 1 gives −6 dB, about 0.501; raw 0.5 gives −27 dB,
// about 0.0447. Raw 0.0001 still counts as off, while 0.0002 turns noise on.
const NoiseCase noiseCases[] {
    { "Off", 0.0f, false, 0.0f },
    { "AtThreshold", 0.0001f, false, 0.0f },
    { "JustAboveThreshold", 0.0002f, true, std::pow (10.0f, 0.05f * (42.0f * 0.0002f - 48.0f)) },
    { "Half", 0.5f, true, 0.0446684f },
    { "Full", 1.0f, true, 0.5011872f },
};

void PrintTo (const NoiseCase& row, std::ostream* os)
{
    *os << row.name;
}

class NoiseInput : public ::testing::TestWithParam<NoiseCase> {};
} // namespace

TEST_P (NoiseInput, OnlyTheFilterInputGetsNoiseAtItsLevel)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    processor.prepareToPlay (48000.0, 128);
    setRawParameter (processor, "noise", row.rawNoise);
    processor.addNode (1000.0f, 0.0f);

    auto block = makeSine (2, 128, 48000.0, 440.0, 0.25f);
    const auto input = block;
    process (processor, block);

    // The dry copy must equal the input bit for bit, since noise only goes to the filter input.
    EXPECT_TRUE (bitIdentical (access.dryBuffer(), input));
    PinkModel models[2] { PinkModel (seedOfChannel[0]), PinkModel (seedOfChannel[1]) };

    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 128; ++j)
        {
            // The models start from their seeds because this processor's generators have not been
            // drawn from before this block.
            const float expected = input.getSample (c, j) + (row.expectNoise ? models[c].next() * row.level : 0.0f);
            ASSERT_NEAR (access.filterInputBuffer().getSample (c, j), expected, 1.0e-6f) << "channel " << c << ", sample " << j;
        }

    // Also requires the rows with noise off to leave the filter input bit-identical to the input.
    EXPECT_EQ (bitIdentical (access.filterInputBuffer(), input), ! row.expectNoise);
}

INSTANTIATE_TEST_SUITE_P (Levels, NoiseInput, ::testing::ValuesIn (noiseCases),
                          [] (const ::testing::TestParamInfo<NoiseCase>& row) { return std::string (row.param.name); });

TEST (PinkNoise, GeneratorsAreNotResetByPrepare)
{
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    PinkModel model (seedOfChannel[1]);

    for (int j = 0; j < 10; ++j)
        ASSERT_FLOAT_EQ (access.nextPinkSample (1), model.next());

    // prepareToPlay between draws does not reseed, so the 11th draw continues the model's
    // sequence.
    processor.prepareToPlay (44100.0, 256);
    EXPECT_FLOAT_EQ (access.nextPinkSample (1), model.next());
}

namespace
{
// All 17 parameter ids; each one is run through the NaN test.
const char* const allParameterIds[] {
    "bypass", "holdSpectrum", "noteSnap", "harmonicSnap", "midiFollow", "rootNote", "mode", "centerTarget",
    "freqOffsetSemitones", "globalGainDb", "freqSpread", "stereoSpreadCents", "steepness", "resonance", "noise",
    "noteGridFilter", "mix",
};

// Parameters whose NaN falls back to exactly the behaviour of the rendering below (MIDI
// follow is on there, and a NaN switch reads as off).
bool nanActsAsDefault (const std::string& id)
{
    return id != "freqOffsetSemitones" && id != "stereoSpreadCents" && id != "globalGainDb" && id != "midiFollow"
           && id != "rootNote" && id != "centerTarget";
}

// Builds a new processor on each call, so the NaN render and the clean render start from the same
// state. makeNoise is seeded with the block index, so both renders get the same input.
juce::AudioBuffer<float> renderWith (const char* nanParameter)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.analysisEnabled.store (true);
    setParameter (processor, "midiFollow", 1.0f);
    processor.addNode (220.0f, 0.0f);
    processor.addNode (1200.0f, 6.0f);
    processor.addNode (5000.0f, -3.0f);

    juce::AudioBuffer<float> last;

    for (int b = 0; b < 6; ++b)
    {
        // The NaN goes in before the second block, after one block with valid values, and four
        // more blocks follow so any effect it has can carry through.
        if (b == 1 && nanParameter != nullptr)
            setRawParameter (processor, nanParameter, std::numeric_limits<float>::quiet_NaN());

        last = makeNoise (2, 256, b);
        juce::MidiBuffer midi;
        // A note-on in every block keeps MIDI follow active throughout.
        midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 0);
        processor.processBlock (last, midi);
    }

    return last;
}

class NaNParameter : public ::testing::TestWithParam<const char*> {};
} // namespace

TEST_P (NaNParameter, NeverReachesTheOutput)
{
    const auto output = renderWith (GetParam());
    EXPECT_TRUE (allFinite (output));

    if (nanActsAsDefault (GetParam()))
    {
        // For the other ids, NaN must give a bit-identical last block, not merely a close one.
        EXPECT_TRUE (bitIdentical (output, renderWith (nullptr)));
    }
}

INSTANTIATE_TEST_SUITE_P (Parameters, NaNParameter, ::testing::ValuesIn (allParameterIds),
                          [] (const ::testing::TestParamInfo<const char*>& row) { return std::string (row.param); });

TEST (NaNParameter, FinitenessCheckCatchesANaNSample)
{
    // The check above is only worth something if it sees a NaN: one in the input of a
    // pass-through block goes straight to the output.
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto block = makeNoise (2, 64, 2);
    block.setSample (1, 17, std::numeric_limits<float>::quiet_NaN());
    process (processor, block);
    EXPECT_FALSE (allFinite (block));
}

TEST (NaNParameter, NodeValuesFromOutsideAreStillPlayable)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.addNode (1000.0f, 0.0f);
    processor.addNode (2000.0f, 0.0f);

    {
        // As a foreign restore could leave them: the audio path must cope on its own.
        const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
        // Writes straight into the node array under the lock, skipping the limits that setNode
        // applies.
        processor.nodes[0].frequencyHz = std::numeric_limits<float>::quiet_NaN();
        processor.nodes[1].frequencyHz = -50.0f;
    }

    // Both invalid values sound at the 18 Hz lower bound, whichever side is asked for.
    EXPECT_EQ (processor.getEffectiveNodeFrequency (processor.copyNodes()[0], 0, false), 18.0f);
    EXPECT_EQ (processor.getEffectiveNodeFrequency (processor.copyNodes()[1], 1, true), 18.0f);

    auto block = makeNoise (2, 256, 8);
    process (processor, block);
    EXPECT_TRUE (allFinite (block));
}
