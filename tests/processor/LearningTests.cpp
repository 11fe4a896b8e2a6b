/*
 * Drives the processor's spectrum learning by writing dB levels straight into the input analyser's
 * spectrum, calling learnFromSpectrum, then reading the node table back through copyNodes and the
 * selected slot under the node lock. The fixture prepares at 44.1 kHz with 512-sample blocks.
 * Tests that need another rate call prepare again before planting, since a bin's frequency is the
 * current rate over 2048 times the bin. The cases pin down the level-to-gain line, the lower
 * threshold, the top frequency limit, the node limit, level order, the 0.16-octave spacing rule,
 * and that a learn finding nothing leaves table and selection untouched.
 */
#include <gtest/gtest.h>

#include "support/NamedCases.h"
#include "support/ProcessorDriving.h"

using namespace KelvarisLumTesting;

namespace
{
using Processor = KelvarisLumAudioProcessor;
constexpr float kFloor = Processor::kSpectrumFloorDb;

struct Peak
{
    int bin;
    float levelDb;
};

class LearningTest : public ::testing::Test
{
protected:
    // Each test starts at 44.1 kHz, where a bin is 44100 / 2048, about 21.53 Hz, unless it calls
    // prepare again.
    void SetUp() override { prepare (44100.0); }

    void prepare (double sampleRate) { processor.prepareToPlay (sampleRate, 512); }

    // Resets every bin to the floor before writing, so only the peaks planted now can be found,
    // whatever an earlier plant or the analyser left; the analyser's lock is held for the whole
    // rewrite.
    void plant (const std::vector<Peak>& peaks)
    {
        const juce::SpinLock::ScopedLockType lock (processor.inputAnalyzer.lock);
        std::fill (std::begin (processor.inputAnalyzer.spectrumDb), std::end (processor.inputAnalyzer.spectrumDb), kFloor);

        for (const auto& peak : peaks)
            processor.inputAnalyzer.spectrumDb[peak.bin] = peak.levelDb;
    }

    // Tests compare learnt frequencies to this with exact equality: at 44.1 kHz bin 40 gives
    // 861.33 Hz and bin 400 gives 8613.3 Hz.
    float binHz (int bin) const
    {
        return (float) processor.currentSampleRate.load() / 2048.0f * (float) bin;
    }

    int selection() const
    {
        const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
        return processor.selectedNode;
    }

    // Keeps only active slots in slot order, so index 0 is the first active slot, not necessarily
    // slot 0.
    std::vector<Node> activeNodes() const
    {
        std::vector<Node> active;

        for (const auto& node : processor.copyNodes())
            if (node.active)
                active.push_back (node);

        return active;
    }

    Processor processor;
};

// A cleared slot reads inactive at 440 Hz and 0 dB; every slot past the learnt ones must look like
// this.
void expectCleared (const Node& node)
{
    EXPECT_FALSE (node.active);
    EXPECT_EQ (node.frequencyHz, 440.0f);
    EXPECT_EQ (node.gainDb, 0.0f);
}

// Bins for well separated peaks: just over 0.16 octave and at least three bins apart, louder first.
std::vector<Peak> separatedPeaks (int count, float loudestDb)
{
    std::vector<Peak> peaks;
    auto bin = 8;

    for (int i = 0; i < count; ++i)
    {
        // Each peak is 1 dB below the one before, so bin order and level order agree.
        peaks.push_back ({ bin, loudestDb - (float) i });
        // log2 (1.1175) is about 0.1603 octave; at low bins the three-bin step wins: 8 gives max
        // (11, 9) = 11, then 14, and 26 gives max (29, 30) = 30.
        bin = std::max (bin + 3, (int) std::ceil ((float) bin * 1.1175f));
    }

    return peaks;
}
} // namespace

//==============================================================================
TEST_F (LearningTest, TwoOfThreePeaksBecomeNodesAndTheFirstIsSelected)
{
    // These three nodes must not survive: the learnt table replaces them entirely.
    processor.addNode (100.0f, 5.0f);
    processor.addNode (200.0f, 5.0f);
    processor.addNode (300.0f, 5.0f);
    // Bin 43 is log2 (43 / 40), about 0.10 octave, above the louder bin 40, so it is dropped; bin
    // 400 at -30 dB is far enough to be kept.
    plant ({ { 40, -3.0f }, { 43, -12.0f }, { 400, -30.0f } });

    processor.learnFromSpectrum (12);

    const auto table = processor.copyNodes();
    EXPECT_TRUE (table[0].active);
    EXPECT_NEAR (table[0].frequencyHz, 861.3f, 0.05f);
    EXPECT_EQ (table[0].frequencyHz, binHz (40));
    // -3 dB is above -6 dB, so the gain sits at its top of 16 dB.
    EXPECT_EQ (table[0].gainDb, 16.0f);
    EXPECT_TRUE (table[1].active);
    EXPECT_NEAR (table[1].frequencyHz, 8613.3f, 0.05f);
    EXPECT_FLOAT_EQ (table[1].gainDb, 3.0f);

    for (size_t slot = 2; slot < table.size(); ++slot)
        expectCleared (table[slot]);

    // Selection lands on slot 0, which holds the loudest peak.
    EXPECT_EQ (selection(), 0);
}

//==============================================================================
namespace
{
struct GainCase
{
    const char* name;
    float levelDb;
    float expectedGainDb;
};

void PrintTo (const GainCase& c, std::ostream* os) { *os << c.name; }

class LearningGain : public LearningTest, public ::testing::WithParamInterface<GainCase> {};
} // namespace

TEST_P (LearningGain, FollowsTheLevelOfThePeak)
{
    plant ({ { 100, GetParam().levelDb } });
    processor.learnFromSpectrum (12);

    const auto nodes = activeNodes();
    ASSERT_EQ (nodes.size(), 1u);
    EXPECT_FLOAT_EQ (nodes[0].gainDb, GetParam().expectedGainDb);
}

// Levels from -54 to -6 dB map linearly onto gains from -10 to 16 dB, 26 / 48 of a dB per dB: -42
// is 12 dB above the threshold, giving -10 + 12 × 26 / 48 = -3.5; anything at or above -6 dB gives
// 16.
INSTANTIATE_TEST_SUITE_P (Levels, LearningGain,
                          ::testing::Values (GainCase { "AtTheThreshold", -54.0f, -10.0f },
                                             GainCase { "LowerThird", -42.0f, -3.5f },
                                             GainCase { "Middle", -30.0f, 3.0f },
                                             GainCase { "AtMinusSix", -6.0f, 16.0f },
                                             GainCase { "AboveMinusSix", -5.0f, 16.0f },
                                             GainCase { "AboveZero", 4.0f, 16.0f }),
                          NamedCase());

//==============================================================================
namespace
{
struct NothingCase
{
    const char* name;
    double sampleRate;
    std::vector<Peak> peaks;
    int maxNodes;
};

void PrintTo (const NothingCase& c, std::ostream* os) { *os << c.name; }

class LearningNothing : public LearningTest, public ::testing::WithParamInterface<NothingCase> {};
} // namespace

TEST_P (LearningNothing, LeavesTableAndSelectionAlone)
{
    const auto& c = GetParam();
    prepare (c.sampleRate);
    // Removing slot 0 leaves a gap in the table, so any clear or reorder by a failed learn shows
    // in the slot-by-slot comparison below.
    processor.addNode (100.0f, 5.0f);
    processor.addNode (1000.0f, -5.0f);
    ASSERT_TRUE (processor.removeNode (0));
    processor.addNode (3000.0f, 2.0f);
    const auto before = processor.copyNodes();
    const auto selectedBefore = selection();

    plant (c.peaks);
    processor.learnFromSpectrum (c.maxNodes);

    const auto after = processor.copyNodes();

    for (size_t slot = 0; slot < after.size(); ++slot)
    {
        EXPECT_EQ (after[slot].active, before[slot].active) << "slot " << slot;
        EXPECT_EQ (after[slot].frequencyHz, before[slot].frequencyHz) << "slot " << slot;
        EXPECT_EQ (after[slot].gainDb, before[slot].gainDb) << "slot " << slot;
    }

    EXPECT_EQ (selection(), selectedBefore);
}

// One row per reason to find nothing: all bins at the floor, a peak 0.01 dB under the -54 dB
// threshold, peaks only above the top limit (bin 922 is 19852 Hz against 19845 at 44.1 kHz, bin
// 854 is 20016 Hz against 20000 at 48 kHz), peaks only in bins 0 and 1, peaks only in the last two
// bins (at 8 kHz also past the 3600 Hz limit), and a node limit of zero or below.
INSTANTIATE_TEST_SUITE_P (
    Spectra, LearningNothing,
    ::testing::Values (NothingCase { "AllAtTheFloor", 44100.0, {}, 12 },
                       NothingCase { "JustBelowTheThreshold", 44100.0, { { 100, -54.01f } }, 12 },
                       NothingCase { "OnlyAboveTheTopAt44k", 44100.0, { { 922, -3.0f }, { 1000, -3.0f } }, 12 },
                       NothingCase { "OnlyAboveTheTopAt48k", 48000.0, { { 854, -3.0f } }, 12 },
                       NothingCase { "OnlyInTheLowestBins", 44100.0, { { 0, -3.0f }, { 1, -3.0f } }, 12 },
                       NothingCase { "OnlyInTheTopBins", 8000.0, { { 1022, -3.0f }, { 1023, -3.0f } }, 12 },
                       NothingCase { "LimitOfZero", 44100.0, { { 100, -3.0f } }, 0 },
                       NothingCase { "NegativeLimit", 44100.0, { { 100, -3.0f } }, -4 }),
    NamedCase());

//==============================================================================
namespace
{
struct TopBinCase
{
    const char* name;
    double sampleRate;
    int highestLearntBin;
};

void PrintTo (const TopBinCase& c, std::ostream* os) { *os << c.name; }

class LearningTopFrequency : public LearningTest, public ::testing::WithParamInterface<TopBinCase> {};
} // namespace

// The limit is the lower of 45% of the rate and 20 kHz: 19845 Hz at 44.1 kHz, 20000 Hz at 48 and
// 96 kHz.
TEST_P (LearningTopFrequency, StopsAtFortyFivePercentOfTheRateOr20kHz)
{
    const auto& c = GetParam();
    prepare (c.sampleRate);
    plant ({ { c.highestLearntBin, -3.0f } });
    processor.learnFromSpectrum (12);
    ASSERT_EQ (activeNodes().size(), 1u);
    EXPECT_EQ (activeNodes()[0].frequencyHz, binHz (c.highestLearntBin));
    EXPECT_LE (activeNodes()[0].frequencyHz, std::min (0.45f * (float) c.sampleRate, 20000.0f));

    // Clearing first makes the second check see only what the second learn adds.
    processor.clearNodes();
    plant ({ { c.highestLearntBin + 1, -3.0f } });
    processor.learnFromSpectrum (12);
    EXPECT_TRUE (activeNodes().empty());
}

INSTANTIATE_TEST_SUITE_P (Rates, LearningTopFrequency,
                          ::testing::Values (TopBinCase { "At44k1", 44100.0, 921 },  // 19831 Hz; 922 is 19852 Hz
                                             TopBinCase { "At48k", 48000.0, 853 },   // 19992 Hz; 854 is 20016 Hz
                                             TopBinCase { "At96k", 96000.0, 426 }),  // 19969 Hz; 427 is 20016 Hz
                          NamedCase());

//==============================================================================
TEST_F (LearningTest, TheTwelveLoudestOfTwentyPeaksAreLearntInLevelOrder)
{
    auto peaks = separatedPeaks (20, -10.0f);
    // Plant them in a mixed order of level so that the order of the result is the sort's.
    std::reverse (peaks.begin() + 5, peaks.end());
    // Taking half a dB off every other peak keeps all levels distinct, integers beside
    // half-integers, so the sorted order below is the only correct one.
    for (size_t i = 0; i < peaks.size(); i += 2)
        peaks[i].levelDb -= 0.5f;

    plant (peaks);
    processor.learnFromSpectrum (12);

    // The expected order of slots: loudest first.
    std::sort (peaks.begin(), peaks.end(), [] (const Peak& a, const Peak& b) { return a.levelDb > b.levelDb; });
    const auto table = processor.copyNodes();

    for (size_t slot = 0; slot < 12; ++slot)
    {
        EXPECT_TRUE (table[slot].active) << "slot " << slot;
        EXPECT_EQ (table[slot].frequencyHz, binHz (peaks[slot].bin)) << "slot " << slot;
    }

    for (size_t slot = 12; slot < table.size(); ++slot)
        expectCleared (table[slot]);
}

TEST_F (LearningTest, ALimitAboveTheTableSizeFillsAllSlots)
{
    const auto peaks = separatedPeaks (34, -5.0f);
    // The last peak must sit under the 19845 Hz limit at 44.1 kHz, or peaks would be refused for
    // frequency rather than for room.
    ASSERT_LE (binHz (peaks.back().bin), 19845.0f);
    plant (peaks);

    // A limit of 100 is held to the table's size rather than refused, so every slot fills.
    processor.learnFromSpectrum (100);

    EXPECT_EQ (processor.countActiveNodes(), Processor::kMaxNodes);
    // Levels fall with bin, so slot 31 holds the 32nd peak.
    EXPECT_EQ (processor.copyNodes()[31].frequencyHz, binHz (peaks[31].bin));
}

TEST_F (LearningTest, ASmallerLimitLearnsFewerNodes)
{
    plant (separatedPeaks (10, -5.0f));
    processor.learnFromSpectrum (3);
    EXPECT_EQ (processor.countActiveNodes(), 3);
}

//==============================================================================
namespace
{
struct SpacingCase
{
    const char* name;
    int lowerBin;
    int upperBin;
    size_t expectedNodes;
};

void PrintTo (const SpacingCase& c, std::ostream* os) { *os << c.name; }

class LearningSpacing : public LearningTest, public ::testing::WithParamInterface<SpacingCase> {};
} // namespace

// The louder lower peak is taken first and the quieter upper one only if far enough from it; the
// rows put that distance between 0.151 and 0.163 octave, and nodes[0] is the lower bin in every
// row.
TEST_P (LearningSpacing, KeepsAccepted0Point16OctaveApart)
{
    const auto& c = GetParam();
    plant ({ { c.lowerBin, -10.0f }, { c.upperBin, -20.0f } });
    processor.learnFromSpectrum (12);

    const auto nodes = activeNodes();
    ASSERT_EQ (nodes.size(), c.expectedNodes);
    EXPECT_EQ (nodes[0].frequencyHz, binHz (c.lowerBin));
}

INSTANTIATE_TEST_SUITE_P (Distances, LearningSpacing,
                          ::testing::Values (SpacingCase { "JustUnderIsRejected", 100, 111, 1 },   // 0.151 octave
                                             SpacingCase { "JustOverIsKept", 100, 112, 2 },        // 0.163 octave
                                             SpacingCase { "FarApartBothKept", 100, 400, 2 }),
                          NamedCase());

TEST_F (LearningTest, AFlatTopOfTwoEqualBinsGivesOneNode)
{
    plant ({ { 200, -20.0f }, { 201, -20.0f } });
    processor.learnFromSpectrum (12);

    const auto nodes = activeNodes();
    ASSERT_EQ (nodes.size(), 1u);
    // The test does not fix which of the two bins wins.
    EXPECT_TRUE (nodes[0].frequencyHz == binHz (200) || nodes[0].frequencyHz == binHz (201));
}

// End to end: tones fed through the input analyser are found again.
TEST_F (LearningTest, LearnsTheTonesOfTheInput)
{
    // Turns on the input analyser so processing fills the spectrum that learning reads.
    processor.analysisEnabled = true;
    // Both tones sit exactly on bin centres, bins 100 and 300 at 44.1 kHz, and the first is about
    // 14 dB louder (0.5 against 0.1).
    const auto low = sine (100.0 * 44100.0 / 2048.0, 44100.0, 0.5f);
    const auto high = sine (300.0 * 44100.0 / 2048.0, 44100.0, 0.1f);
    const Signal mix = [&] (int channel, std::int64_t position) { return low (channel, position) + high (channel, position); };

    // 81920 samples, 40 times the 2048 that sets the bin width, in blocks of 512.
    processSamples (processor, 40 * 2048, 512, mix);
    processor.learnFromSpectrum (12);

    const auto nodes = activeNodes();
    ASSERT_EQ (nodes.size(), 2u);
    // The louder tone takes the first slot and, below, the larger gain.
    EXPECT_EQ (nodes[0].frequencyHz, binHz (100));
    EXPECT_EQ (nodes[1].frequencyHz, binHz (300));
    EXPECT_GT (nodes[0].gainDb, nodes[1].gainDb);
}
