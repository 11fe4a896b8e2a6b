/*
 * Tests processBlock through test helpers and a reference filter bank. They check bit-identical
 * pass-through when bypassed or without nodes, and what happens when buffer and bus channel counts
 * differ. They check the band-pass cascade's stage count, gain and Q against the reference, the
 * 1/√n scaling of the wet sum, and mix with the ±0.98 limiter. They also check empty and oversized
 * blocks and when filter states are reset. KelvarisLumProcessorTestAccess reads internals such as
 * the wet buffer, the coefficients and the pending reset flag.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/ProcessorTestAccess.h"
#include "support/ProcessorTestHelpers.h"
#include "support/ReferenceFilterBank.h"

using namespace KelvarisLumTest;

namespace
{
/** Accepts any layout, so that a block can have more outputs than inputs. */
class AnyLayoutProcessor : public KelvarisLumAudioProcessor
{
public:
    // Every layout is accepted, including mono in and stereo out.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

struct PassThroughCase
{
    const char* name;
    bool mono;
    bool bypass;
    int nodes;
    float noise;
    bool analysis;
    bool midiFollow;
};

// Each row takes a path that must leave the buffer untouched. It is bypassed, or has no nodes,
// while noise, analysis and MIDI follow are switched on or off.
const PassThroughCase passThroughCases[] {
    { "BypassWithNodesStereo", false, true, 5, 0.0f, false, false },
    { "BypassWithNodesMono", true, true, 3, 0.0f, false, false },
    { "BypassWithNoiseAnalysisAndMidi", false, true, 32, 1.0f, true, true },
    { "NoNodesStereo", false, false, 0, 0.0f, false, false },
    { "NoNodesMonoWithNoise", true, false, 0, 0.7f, false, false },
    { "NoNodesWithAnalysis", false, false, 0, 0.3f, true, true },
};

void PrintTo (const PassThroughCase& row, std::ostream* os)
{
    *os << row.name;
}

class PassThrough : public ::testing::TestWithParam<PassThroughCase> {};
} // namespace

TEST_P (PassThrough, BufferComesBackBitIdentical)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;

    if (row.mono)
    {
        // The row's mono setup depends on this, so the test stops if the switch fails.
        ASSERT_TRUE (useMono (processor));
    }

    const int channels = row.mono ? 1 : 2;
    processor.prepareToPlay (48000.0, 512);
    processor.analysisEnabled.store (row.analysis);
    setParameter (processor, "bypass", row.bypass ? 1.0f : 0.0f);
    setParameter (processor, "noise", row.noise);
    setParameter (processor, "midiFollow", row.midiFollow ? 1.0f : 0.0f);
    // The +12 dB gain must not reach the output on these paths.
    setParameter (processor, "globalGainDb", 12.0f);

    for (int i = 0; i < row.nodes; ++i)
        processor.addNode (100.0f + 200.0f * (float) i, 6.0f);

    for (int b = 0; b < 3; ++b)
    {
        // Samples beyond the limit too: a pass-through must not limit.
        auto block = makeNoise (channels, 512, b);
        // Tripled noise exceeds the ±0.98 limit, so any limiting would break bit identity.
        block.applyGain (3.0f);
        const auto input = block;
        juce::MidiBuffer midi;
        // A note-on at sample 3 gives MIDI follow something to react to.
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 3);
        processor.processBlock (block, midi);
        ASSERT_TRUE (bitIdentical (block, input)) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, PassThrough, ::testing::ValuesIn (passThroughCases),
                          [] (const ::testing::TestParamInfo<PassThroughCase>& row) { return std::string (row.param.name); });

TEST (PassThrough, OutputChannelsBeyondTheInputsAreCleared)
{
    AnyLayoutProcessor processor;
    // One input and two outputs, so output channel 1 has no input.
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 2);
    processor.prepareToPlay (48000.0, 256);

    // The second pass adds a node; the processor keeps it from then on.
    for (bool withNode : { false, true })
    {
        if (withNode)
            processor.addNode (1000.0f, 0.0f);

        auto block = makeNoise (2, 256, 9);
        const auto input = block;
        process (processor, block);

        // The output with no input must be silent in both passes.
        EXPECT_EQ (block.getMagnitude (1, 0, 256), 0.0f) << "node " << withNode;

        if (! withNode)
        {
            // Without a node the single input channel passes unchanged.
            EXPECT_EQ (maxAbsDifference (block, input, 0), 0.0f);
        }
    }
}

TEST (PassThrough, ChannelsBeyondTheOutputsAreLeftAlone)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.addNode (1000.0f, 0.0f);
    // Three channels against the stereo default: channel 0 is processed, channel 2 is outside the
    // buses.
    auto block = makeNoise (3, 256, 4);
    const auto input = block;
    process (processor, block);
    EXPECT_GT (maxAbsDifference (block, input, 0), 0.0f);
    EXPECT_EQ (maxAbsDifference (block, input, 2), 0.0f);
}

TEST (PassThrough, BufferWithFewerChannelsThanTheBusesIsSafe)
{
    // Some hosts hand over fewer channels than the buses announce: only those are touched.
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    processor.prepareToPlay (48000.0, 256);
    processor.addNode (1000.0f, 0.0f);
    setParameter (processor, "noise", 0.5f);

    auto block = makeSine (1, 256, 48000.0, 1000.0, 0.4f);
    const auto input = block;
    process (processor, block);

    // The wet buffer follows the buffer's one channel, not the two bus channels.
    EXPECT_EQ (access.wetBuffer().getNumChannels(), 1);
    EXPECT_TRUE (allFinite (block));
    EXPECT_GT (maxAbsDifference (block, input, 0), 0.0f);
}

TEST (BlockProcessing, OneNodeAtOneKilohertzHasUnityGain)
{
    for (int channels : { 1, 2 })
    {
        KelvarisLumAudioProcessor processor;

        if (channels == 1)
        {
            ASSERT_TRUE (useMono (processor));
        }

        // 480 samples hold exactly ten periods, so the block's RMS is the sine's.
        processor.prepareToPlay (48000.0, 480);
        // Steepness 0 gives a single stage, with unity gain at the centre.
        setParameter (processor, "steepness", 0.0f);
        processor.addNode (1000.0f, 0.0f);

        const auto last = processSine (processor, channels, 48000.0, 1000.0, 0.5f, 480, 40);
        // The input of the 40th block, which starts at sample 39 × 480.
        const auto input = makeSine (channels, 480, 48000.0, 1000.0, 0.5f, 39 * 480);

        for (int c = 0; c < channels; ++c)
        {
            // A sine of amplitude 0.5 has RMS 0.5 / √2 ≈ 0.3536.
            EXPECT_NEAR (rmsOf (last, c), 0.5f / std::sqrt (2.0f), 1.0e-4f) << "channel " << c;
            // No phase shift at the centre: the output is the input.
            EXPECT_LT (maxAbsDifference (last, input, c), 1.0e-3f) << "channel " << c;
        }
    }
}

TEST (BlockProcessing, OffCentreFrequencyIsAttenuated)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.addNode (1000.0f, 0.0f);
    const auto last = processSine (processor, 2, 48000.0, 3000.0, 0.5f, 512, 20);
    // The input's RMS is about 0.354, so the node must cut 3 kHz by more than 30 dB.
    EXPECT_LT (rmsOf (last, 0), 0.01f);
}

namespace
{
struct StageCase
{
    const char* name;
    float steepness;
    int stages;
    float stageGain;
};

// The rows fit stages = round(3 × steepness) + 1. For example, 0.166 gives 0.498 and one stage,
// and 0.167 gives 0.501 and two. 0.5 gives 1.5, which rounds to even 2, so three stages. The gain
// rises 3 dB per added stage.
const StageCase stageCases[] {
    { "Zero", 0.0f, 1, 1.0f },
    { "JustBelowTwo", 0.166f, 1, 1.0f },
    { "TwoFrom0167", 0.167f, 2, 1.41254f },
    { "TwoUpTo0499", 0.499f, 2, 1.41254f },
    { "HalfRoundsToEvenThree", 0.5f, 3, 1.99526f },
    { "Default", 0.55f, 3, 1.99526f },
    { "ThreeUpTo0833", 0.833f, 3, 1.99526f },
    { "FourFrom0834", 0.834f, 4, 2.81838f },
    { "One", 1.0f, 4, 2.81838f },
};

void PrintTo (const StageCase& row, std::ostream* os)
{
    *os << row.name;
}

class StageCount : public ::testing::TestWithParam<StageCase> {};
} // namespace

TEST_P (StageCount, CascadeLengthAndGainFollowSteepness)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    ASSERT_TRUE (useMono (processor));
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, "steepness", row.steepness);
    setParameter (processor, "resonance", 0.0f);
    processor.addNode (2000.0f, 0.0f);

    auto block = makeImpulse (1, 512, 0.1f);
    auto expected = block;
    process (processor, block);

    // With resonance 0, Q is (28.5 × steepness + 3.5) × 0.55. Steepness 1 gives 32 × 0.55 = 17.6.
    const float q = (28.5f * row.steepness + 3.5f) * 0.55f;
    KelvarisLumReference::BandPassStage stages[4];

    // All four stages share coefficients but each keeps its own state, as a cascade needs.
    for (auto& stage : stages)
        stage.set (48000.0, 2000.0f, q);

    for (int j = 0; j < 512; ++j)
    {
        double y = expected.getSample (0, j);

        for (int k = 0; k < row.stages; ++k)
            y = stages[k].run (y);

        // The stage gain is applied once, after the cascade.
        expected.setSample (0, j, row.stageGain * (float) y);
    }

    const float peak = expected.getMagnitude (0, 0, 512);
    // The tolerance is relative to the response's peak.
    EXPECT_LT (maxAbsDifference (block, expected, 0), 1.0e-4f * peak);
    // For example, three stages give 10^(6/20) ≈ 1.99526.
    EXPECT_NEAR (row.stageGain, std::pow (10.0f, 3.0f * (float) (row.stages - 1) / 20.0f), 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Steepness, StageCount, ::testing::ValuesIn (stageCases),
                          [] (const ::testing::TestParamInfo<StageCase>& row) { return std::string (row.param.name); });

namespace
{
struct QCase
{
    const char* name;
    float steepness, resonance;
    float q;
};

// The rows fit Q = (28.5 s + 3.5)(0.55 + 5.45 r) for steepness s and resonance r. Defaults give
// 19.175 × 3.5475 ≈ 68.02.
const QCase qCases[] {
    { "BothZero", 0.0f, 0.0f, 1.925f },
    { "BothOne", 1.0f, 1.0f, 192.0f },
    { "Defaults", 0.55f, 0.55f, 68.02f },
    { "SteepOnly", 1.0f, 0.0f, 17.6f },
    { "ResonantOnly", 0.0f, 1.0f, 21.0f },
};

void PrintTo (const QCase& row, std::ostream* os)
{
    *os << row.name;
}

class QualityFactor : public ::testing::TestWithParam<QCase> {};
} // namespace

TEST_P (QualityFactor, BandPassUsesQOfSteepnessAndResonance)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (44100.0, 128);
    setParameter (processor, "steepness", row.steepness);
    setParameter (processor, "resonance", row.resonance);
    processor.addNode (1500.0f, 0.0f);
    auto block = makeNoise (2, 128, 1);
    process (processor, block);

    KelvarisLumReference::BandPassStage expected;
    expected.set (44100.0, 1500.0f, row.q);
    KelvarisLumProcessorTestAccess access (processor);

    for (int side = 0; side < 2; ++side)
    {
        // The frequency reaches the band-pass as g, Q as k in bpToBp = lpToBp (g + k).
        const auto& c = access.coefficients (0, side);
        EXPECT_NEAR (c.g, expected.g, expected.g * 1.0e-5) << "side " << side;
        // Solving bpToBp / lpToBp = g + k for k.
        EXPECT_NEAR (c.bpToBp / c.lpToBp - c.g, expected.k, expected.k * 1.0e-4) << "side " << side;
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, QualityFactor, ::testing::ValuesIn (qCases),
                          [] (const ::testing::TestParamInfo<QCase>& row) { return std::string (row.param.name); });

namespace
{
struct NormCase
{
    const char* name;
    int nodes;
    float expectedRatio; // nodes × 1/sqrt(nodes): identical nodes add up, the norm scales back
};

const NormCase normCases[] { { "TwoNodes", 2, std::sqrt (2.0f) }, { "FourNodes", 4, 2.0f }, { "NineNodes", 9, 3.0f } };

void PrintTo (const NormCase& row, std::ostream* os)
{
    *os << row.name;
}

class Normalisation : public ::testing::TestWithParam<NormCase> {};

// Single-stage nodes, all at 1 kHz, fed a 1 kHz sine of 0.05 for 20 blocks; the last block is
// returned.
juce::AudioBuffer<float> steadyOutput (int nodes)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, "steepness", 0.0f);

    for (int i = 0; i < nodes; ++i)
        processor.addNode (1000.0f, 0.0f);

    return processSine (processor, 2, 48000.0, 1000.0, 0.05f, 512, 20);
}
} // namespace

TEST_P (Normalisation, WetSumIsScaledByOneOverRootOfActiveCount)
{
    const auto& row = GetParam();
    const auto single = steadyOutput (1);
    const auto many = steadyOutput (row.nodes);

    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (rmsOf (many, c) / rmsOf (single, c), row.expectedRatio, 1.0e-4f) << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P (Counts, Normalisation, ::testing::ValuesIn (normCases),
                          [] (const ::testing::TestParamInfo<NormCase>& row) { return std::string (row.param.name); });

namespace
{
struct MixCase
{
    const char* name;
    float mix;
    float globalGainDb;
    float inputAmplitude;
};

// Mix 0 must give the dry input, clamped at 0.98, with the gain ignored. Wet only at 48 dB (×251)
// must be limited.
const MixCase mixCases[] {
    { "DryOnlyIsClampedInput", 0.0f, 0.0f, 1.5f },
    { "DryOnlyIgnoresOutputGain", 0.0f, 48.0f, 0.5f },
    { "WetOnlyLoudIsLimited", 1.0f, 48.0f, 0.5f },
    { "HalfMixWithGain", 0.5f, 6.0f, 0.4f },
    { "QuarterMixAttenuated", 0.25f, -24.0f, 0.9f },
};

void PrintTo (const MixCase& row, std::ostream* os)
{
    *os << row.name;
}

class MixAndLimit : public ::testing::TestWithParam<MixCase> {};
} // namespace

TEST_P (MixAndLimit, OutputGainScalesOnlyTheWetPartAndEverySampleIsLimited)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    ASSERT_TRUE (useMono (processor));
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, "steepness", 0.0f);
    setParameter (processor, "mix", row.mix);
    setParameter (processor, "globalGainDb", row.globalGainDb);
    processor.addNode (1000.0f, 0.0f);

    auto block = makeSine (1, 512, 48000.0, 1000.0, row.inputAmplitude);
    auto dry = block;
    process (processor, block);

    KelvarisLumReference::BandPassStage filter;
    // Resonance is left at its default, 0.55. With steepness 0 that makes Q = 3.5 × 3.5475 ≈
    // 12.42.
    filter.set (48000.0, 1000.0f, KelvarisLumReference::qFor (0.0f, 0.55f));
    const float gain = std::pow (10.0f, row.globalGainDb / 20.0f);
    float peak = 0.0f;

    for (int j = 0; j < 512; ++j)
    {
        const float x = dry.getSample (0, j);
        // Wet times gain times mix, plus dry times (1 − mix), clamped to ±0.98.
        const float expected = std::clamp ((float) filter.run (x) * gain * row.mix + x * (1.0f - row.mix), -0.98f, 0.98f);
        // The tolerance grows with the gain, since errors of the wet part are scaled by it.
        ASSERT_NEAR (block.getSample (0, j), expected, 2.0e-5f * std::max (1.0f, gain)) << "sample " << j;
        peak = std::max (peak, std::abs (block.getSample (0, j)));
    }

    EXPECT_LE (peak, 0.98f);
}

INSTANTIATE_TEST_SUITE_P (Cases, MixAndLimit, ::testing::ValuesIn (mixCases),
                          [] (const ::testing::TestParamInfo<MixCase>& row) { return std::string (row.param.name); });

TEST (BlockProcessing, ZeroSampleBlockIsHarmless)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.addNode (1000.0f, 0.0f);
    processor.analysisEnabled.store (true);
    const auto framesBefore = processor.getSpectrumVersion();
    // A two-channel buffer with no samples must finish no frame.
    juce::AudioBuffer<float> empty (2, 0);
    process (processor, empty);
    EXPECT_EQ (processor.getSpectrumVersion(), framesBefore);
}

TEST (BlockProcessing, LargerBlockThanPreparedGrowsTheWorkBuffers)
{
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    // Prepared for 64 samples, then handed 2048.
    processor.prepareToPlay (48000.0, 64);
    processor.addNode (1000.0f, 0.0f);
    auto block = makeSine (2, 2048, 48000.0, 1000.0, 0.3f);
    process (processor, block);
    EXPECT_EQ (access.wetBuffer().getNumSamples(), 2048);
    EXPECT_TRUE (allFinite (block));
    EXPECT_GT (rmsOf (block, 0), 0.05f);
}

class FilterReset : public ::testing::Test
{
protected:
    // An impulse of 0.25 on both channels, which exposes any leftover filter state.
    static juce::AudioBuffer<float> impulseBlock()
    {
        return makeImpulse (2, 512, 0.25f);
    }

    // Four noise blocks leave the node's filters ringing.
    static void ring (KelvarisLumAudioProcessor& processor)
    {
        for (int b = 0; b < 4; ++b)
        {
            auto block = makeNoise (2, 512, 40 + b);
            process (processor, block);
        }
    }

    static juce::AudioBuffer<float> freshResponse()
    {
        KelvarisLumAudioProcessor fresh;
        fresh.prepareToPlay (48000.0, 512);
        fresh.addNode (800.0f, 0.0f);
        auto block = impulseBlock();
        process (fresh, block);
        return block;
    }
};

TEST_F (FilterReset, ClearZeroesFilterStatesAtTheNextBlock)
{
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    processor.prepareToPlay (48000.0, 512);
    processor.addNode (800.0f, 0.0f);
    ring (processor);

    processor.clearNodes();
    // The pending reset stays set until a block runs; the second request adds nothing.
    processor.clearNodes(); // several requests give one reset
    processor.addNode (800.0f, 0.0f);
    ASSERT_TRUE (access.filterResetPending());

    auto block = impulseBlock();
    process (processor, block);
    // The block consumes the reset and then matches a fresh processor bit for bit.
    EXPECT_FALSE (access.filterResetPending());
    EXPECT_TRUE (bitIdentical (block, freshResponse()));
}

TEST_F (FilterReset, WithoutClearTheOldStateRingsOn)
{
    // The counterpart that shows the comparison above can fail: removing and adding a
    // node keeps the state of its slot.
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.addNode (800.0f, 0.0f);
    ring (processor);
    processor.removeNode (0);
    processor.addNode (800.0f, 0.0f);

    auto block = impulseBlock();
    process (processor, block);
    EXPECT_FALSE (bitIdentical (block, freshResponse()));
}

TEST_F (FilterReset, PrepareClearsFilterStates)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.addNode (800.0f, 0.0f);
    ring (processor);
    // A second prepareToPlay alone must clear the ringing state.
    processor.prepareToPlay (48000.0, 512);

    auto block = impulseBlock();
    process (processor, block);
    EXPECT_TRUE (bitIdentical (block, freshResponse()));
}
