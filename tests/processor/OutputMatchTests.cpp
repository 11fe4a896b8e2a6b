/*
 * Checks the output-match measurement. After requestOutputMatch, the audio thread opens a window
 * of ceil(5 × rate) samples, summing squares of the dry input and of the wet signal scaled by
 * 1/√(node count). takeOutputMatchResult then hands out, once, 20 log10(rms dry / rms wet) limited
 * to −24..48 dB, or a failure. Tests drive the processor block by block with processSamples,
 * keeping a running sample position. Through the test access object they also step through
 * takeMatchRequest, startOutputMatch and accumulateOutputMatch to place a new request between
 * those steps. isOutputMatchBusy stays true from the request until the result is ready.
 */
#include <gtest/gtest.h>

#include "support/NamedCases.h"
#include "support/ProcessorDriving.h"
#include "support/ProcessorTestAccess.h"

#include <optional>

using namespace KelvarisLumTesting;

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
// ceil (5 x 44100) samples: 430 whole blocks of 512 and 340 samples of the 431st.
constexpr int kBlocksPerWindow = 431;

// ready holds what takeOutputMatchResult returned; gainDb and failed are its output arguments.
struct MatchResult
{
    bool ready = false;
    float gainDb = 0.0f;
    bool failed = false;
};

MatchResult take (KelvarisLumAudioProcessor& processor)
{
    MatchResult result;
    result.ready = processor.takeOutputMatchResult (result.gainDb, result.failed);
    return result;
}

class OutputMatchTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (kRate, kBlock); }

    // processSamples is relied on to advance position, since later tests read the tone at position
    // to build the next block.
    void processBlocks (int count, const Signal& signal)
    {
        processSamples (processor, (std::int64_t) count * kBlock, kBlock, signal, position);
    }

    KelvarisLumAudioProcessor processor;
    // Running sample index across calls, so the signal continues from one block to the next.
    std::int64_t position = 0;
};
} // namespace

//==============================================================================
namespace
{
// One match row: the nodes, filter settings and test tone, plus the exact limited value where one
// is expected.
struct MatchSetting
{
    const char* name;
    std::vector<Node> nodes;
    float steepness;
    float resonance;
    double toneHz;
    float amplitude;
    std::optional<float> clampedTo;
};

void PrintTo (const MatchSetting& c, std::ostream* os) { *os << c.name; }

class OutputMatchResultValue : public OutputMatchTest, public ::testing::WithParamInterface<MatchSetting> {};
} // namespace

// The expected gain is worked out here from the block's own dry input and normalised wet sum
// over the first ceil (5 x rate) samples: 20 log10 (rms dry / rms wet), limited to -24..48.
TEST_P (OutputMatchResultValue, IsTheDryToWetLevelRatioOfTheWindow)
{
    const auto& c = GetParam();
    KelvarisLumProcessorTestAccess access (processor);

    for (const auto& node : c.nodes)
        processor.addNode (node.frequencyHz, node.gainDb);

    setParameter (processor, "steepness", c.steepness);
    setParameter (processor, "resonance", c.resonance);
    // Neither the output gain nor the mix may enter the result.
    setParameter (processor, "globalGainDb", 12.0f);
    setParameter (processor, "mix", 0.3f);

    const auto tone = sine (c.toneHz, kRate, c.amplitude);
    // Normalisation of the wet sum by 1/√n; for two nodes that is about 0.7071.
    const auto norm = 1.0f / std::sqrt ((float) c.nodes.size());
    // 5 × 44100 = 220500 samples per channel are counted.
    auto remaining = (std::int64_t) std::ceil (5.0 * kRate);
    double drySquares = 0.0, wetSquares = 0.0;
    std::int64_t count = 0;

    processor.requestOutputMatch();

    for (int block = 0; block < kBlocksPerWindow; ++block)
    {
        const auto start = position;
        processBlocks (1, tone);
        // Only 340 samples of the 431st block fall inside the window.
        const auto counted = (int) std::min ((std::int64_t) kBlock, remaining);

        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < counted; ++j)
            {
                // The dry value comes from the signal function at the absolute position, the same
                // value processBlocks fed in.
                const auto dry = (double) tone (ch, start + j);
                // wetBuffer is read unscaled and multiplied by the normalisation here.
                const auto wet = (double) (access.wetBuffer().getSample (ch, j) * norm);
                drySquares += dry * dry;
                wetSquares += wet * wet;
            }

        remaining -= counted;
        // Both channels count, so count ends at 2 × 220500 = 441000.
        count += 2 * counted;
    }

    const auto rmsDry = (float) std::sqrt (drySquares / (double) count);
    const auto rmsWet = (float) std::sqrt (wetSquares / (double) count);
    const auto expected = juce::jlimit (-24.0f, 48.0f, 20.0f * std::log10 (rmsDry / rmsWet));

    const auto result = take (processor);
    ASSERT_TRUE (result.ready);
    EXPECT_FALSE (result.failed);
    EXPECT_NEAR (result.gainDb, expected, 0.01f);

    if (c.clampedTo.has_value())
    {
        // The limited rows must hit the bound exactly, not just within 0.01 dB.
        EXPECT_EQ (result.gainDb, *c.clampedTo);
    }
}

// A node at +24 dB on the tone makes the wet far louder than the dry, pushing the ratio under −24.
// A 100 Hz node at −24 dB against a 15 kHz tone leaves almost no wet, pushing it above 48.
INSTANTIATE_TEST_SUITE_P (
    Settings, OutputMatchResultValue,
    ::testing::Values (
        MatchSetting { "OneNodeOnTheTone", { { true, 1000.0f, 0.0f } }, 0.0f, 0.55f, 1000.0, 0.5f, std::nullopt },
        MatchSetting { "TwoNodesBelowTheTone", { { true, 700.0f, 6.0f }, { true, 1400.0f, -3.0f } }, 0.55f, 0.55f,
                       1000.0, 0.25f, std::nullopt },
        MatchSetting { "WetFarAboveDryIsLimitedToMinus24", { { true, 1000.0f, 24.0f } }, 1.0f, 1.0f, 1000.0, 0.5f,
                       -24.0f },
        MatchSetting { "WetFarBelowDryIsLimitedTo48", { { true, 100.0f, -24.0f } }, 0.0f, 0.0f, 15000.0, 0.5f,
                       48.0f }),
    NamedCase());

//==============================================================================
TEST_F (OutputMatchTest, ResultArrivesWithTheBlockThatCompletesFiveSeconds)
{
    processor.addNode (1000.0f, 0.0f);
    const auto tone = sine (1000.0, kRate, 0.5f);

    // Not busy before any request.
    EXPECT_FALSE (processor.isOutputMatchBusy());
    processor.requestOutputMatch();
    EXPECT_TRUE (processor.isOutputMatchBusy());

    // 430 blocks are 220160 samples, 340 short of the window.
    processBlocks (kBlocksPerWindow - 1, tone);
    EXPECT_TRUE (processor.isOutputMatchBusy());
    EXPECT_FALSE (take (processor).ready);

    processBlocks (1, tone);
    EXPECT_FALSE (processor.isOutputMatchBusy());
    EXPECT_TRUE (take (processor).ready);
}

TEST_F (OutputMatchTest, AResultIsHandedOutOnce)
{
    processor.addNode (1000.0f, 0.0f);
    processor.requestOutputMatch();
    processBlocks (kBlocksPerWindow, sine (1000.0, kRate, 0.5f));

    const auto first = take (processor);
    EXPECT_TRUE (first.ready);
    EXPECT_FALSE (first.failed);

    // Prefilled with 123 to show that a refused take leaves gainDb untouched.
    MatchResult second;
    second.gainDb = 123.0f;
    second.ready = processor.takeOutputMatchResult (second.gainDb, second.failed);
    EXPECT_FALSE (second.ready);
    EXPECT_EQ (second.gainDb, 123.0f);
}

TEST_F (OutputMatchTest, ANewRequestRestartsARunningWindow)
{
    processor.addNode (1000.0f, 0.0f);
    const auto tone = sine (1000.0, kRate, 0.5f);

    processor.requestOutputMatch();
    processBlocks (200, tone);
    processor.requestOutputMatch();

    // The first window would have closed by now.
    processBlocks (kBlocksPerWindow - 1, tone);
    // After 200 + 430 blocks, the restarted window is still one block short.
    EXPECT_FALSE (take (processor).ready);
    EXPECT_TRUE (processor.isOutputMatchBusy());

    processBlocks (1, tone);
    EXPECT_TRUE (take (processor).ready);
}

TEST_F (OutputMatchTest, ANewRequestDropsAWaitingResult)
{
    processor.addNode (1000.0f, 0.0f);
    processor.requestOutputMatch();
    processBlocks (kBlocksPerWindow, sine (1000.0, kRate, 0.5f));

    // A result left over from the finished window is dropped by the new request.
    processor.requestOutputMatch();
    EXPECT_FALSE (take (processor).ready);
}

// The window closes on the audio thread after the block took the request flag and before
// the message thread's next request is seen: that closing result is not the new request's.
TEST_F (OutputMatchTest, ARequestWhileAWindowFinishesDoesNotGetTheOldResult)
{
    KelvarisLumProcessorTestAccess access (processor);
    processor.addNode (1000.0f, 0.0f);
    const auto tone = sine (1000.0, kRate, 0.5f);

    processor.requestOutputMatch();
    processBlocks (kBlocksPerWindow - 1, tone);

    // The last block of the window, step by step, with the new request in between.
    juce::AudioBuffer<float> dry (2, kBlock);
    // Builds the 431st block by hand from the tone at the current position, so it continues the
    // window's signal.
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < kBlock; ++j)
            dry.setSample (ch, j, tone (ch, position + j));

    // No request is pending yet, as for a block that has already taken the flag.
    ASSERT_FALSE (access.takeMatchRequest());
    processor.requestOutputMatch();
    // The old window closes inside this call, after the new request was made.
    access.accumulateOutputMatch (dry, &dry, 1.0f, 2, kBlock);

    EXPECT_FALSE (take (processor).ready);
    // Still busy, because the new request has not been served.
    EXPECT_TRUE (processor.isOutputMatchBusy());

    // The new request is served by a window of its own.
    processBlocks (kBlocksPerWindow, tone);
    // A full window later, the result belongs to the new request.
    const auto result = take (processor);
    EXPECT_TRUE (result.ready);
    EXPECT_FALSE (result.failed);
}

// The block has taken the request flag but not yet opened the window.
TEST_F (OutputMatchTest, IsBusyWhileABlockIsStartingTheWindow)
{
    KelvarisLumProcessorTestAccess access (processor);
    processor.requestOutputMatch();
    // Takes the flag as a block would, before startOutputMatch opens the window.
    ASSERT_TRUE (access.takeMatchRequest());
    // Busy must hold in the gap between taking the flag and opening the window.
    EXPECT_TRUE (processor.isOutputMatchBusy());

    access.startOutputMatch();
    EXPECT_TRUE (processor.isOutputMatchBusy());
}

TEST (OutputMatch, ARateThatGivesNoWindowFailsAtTheNextBlock)
{
    KelvarisLumAudioProcessor processor;
    // At a rate of 0, ceil(5 × 0) gives no samples, so no window can be measured.
    processor.prepareToPlay (0.0, 512);
    processor.addNode (1000.0f, 0.0f);
    processor.requestOutputMatch();
    // The tone is generated at 44.1 kHz; only the processor's rate is 0.
    processSamples (processor, 512, 512, sine (1000.0, 44100.0, 0.5f));

    EXPECT_FALSE (processor.isOutputMatchBusy());
    const auto result = take (processor);
    EXPECT_TRUE (result.ready);
    EXPECT_TRUE (result.failed);
}

//==============================================================================
namespace
{
// One failure row: bypass switch, whether nodes are added, noise level and tone amplitude.
struct FailureCase
{
    const char* name;
    bool bypass;
    bool withNodes;
    float noise;
    float amplitude;
};

void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }

class OutputMatchFailure : public OutputMatchTest, public ::testing::WithParamInterface<FailureCase> {};
} // namespace

TEST_P (OutputMatchFailure, ReportsAFailure)
{
    const auto& c = GetParam();

    if (c.withNodes)
    {
        processor.addNode (1000.0f, 0.0f);
        processor.addNode (3000.0f, 0.0f);
    }

    setParameter (processor, "bypass", c.bypass ? 1.0f : 0.0f);
    setParameter (processor, "noise", c.noise);

    processor.requestOutputMatch();
    processBlocks (kBlocksPerWindow, sine (1000.0, kRate, c.amplitude));

    const auto result = take (processor);
    EXPECT_TRUE (result.ready);
    EXPECT_TRUE (result.failed);
    EXPECT_FALSE (processor.isOutputMatchBusy());
}

// Each row makes the measurement fail: processing bypassed, no active node, or a silent dry input
// while noise still feeds the nodes.
INSTANTIATE_TEST_SUITE_P (Windows, OutputMatchFailure,
                          ::testing::Values (FailureCase { "AllBypassed", true, true, 0.0f, 0.5f },
                                             FailureCase { "NoActiveNode", false, false, 0.0f, 0.5f },
                                             FailureCase { "SilentInputWithNoiseOnTheNodes", false, true, 1.0f, 0.0f }),
                          NamedCase());

TEST_F (OutputMatchTest, AFailureAfterASuccessStillReportsTheFailure)
{
    processor.addNode (1000.0f, 0.0f);
    processor.requestOutputMatch();
    processBlocks (kBlocksPerWindow, sine (1000.0, kRate, 0.5f));
    ASSERT_FALSE (take (processor).failed);

    processor.requestOutputMatch();
    // A silent window fails even after a success, and the earlier value is not reported in its
    // place.
    processBlocks (kBlocksPerWindow, silence());
    const auto result = take (processor);
    EXPECT_TRUE (result.ready);
    EXPECT_TRUE (result.failed);
}
