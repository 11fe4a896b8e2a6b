/*
 * Checks the processor's node table: kMaxNodes slots, each active or cleared, plus a selected
 * index, all read here under nodeLock. On the way in through addNode and setNode, frequencies pass
 * through clampNodeFrequency and gains through a ±24 dB limit, and both methods select the slot
 * they touch. removeNode clears a slot and drops the selection only if it pointed there.
 * clearNodes also flags a filter reset. transposeNodesToNote scales every active node so the
 * lowest lands on a MIDI note's frequency, keeping their ratios.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/ProcessorTestAccess.h"
#include "support/ProcessorTestHelpers.h"

using namespace KelvarisLumTest;

namespace
{
// One clamp row: input frequency, sample rate, and the value clampNodeFrequency must return.
struct ClampCase
{
    const char* name;
    float hz;
    double sampleRate;
    float expected;
};

// The rows fix the range as 18 Hz up to 0.46 × rate, capped at 22000 Hz; 44100 × 0.46 = 20286.
// Negative and NaN inputs come out at 18 Hz and infinity at the cap. A value under 18 returns 18
// even when the upper bound is lower, while a value above 18 is still cut to that smaller bound,
// as the two 30 Hz rows show (10 gives 18, 100 gives 13.8).
const ClampCase clampCases[] {
    { "BelowLowerBound", 5.0f, 44100.0, 18.0f },
    { "AtLowerBound", 18.0f, 44100.0, 18.0f },
    { "InsideRange", 1234.5f, 44100.0, 1234.5f },
    { "AboveUpperAt44100", 30000.0f, 44100.0, 20286.0f },
    { "AboveUpperAt48000CapsAt22000", 30000.0f, 48000.0, 22000.0f },
    { "AboveUpperAt192000CapsAt22000", 50000.0f, 192000.0, 22000.0f },
    { "TinyRateLowerBoundFirst", 10.0f, 30.0, 18.0f },
    { "TinyRateUpperBelowLower", 100.0f, 30.0, 13.8f },
    { "NegativeFrequency", -440.0f, 48000.0, 18.0f },
    { "NotANumber", std::numeric_limits<float>::quiet_NaN(), 48000.0, 18.0f },
    { "Infinity", std::numeric_limits<float>::infinity(), 48000.0, 22000.0f },
};

void PrintTo (const ClampCase& row, std::ostream* os)
{
    *os << row.name;
}

class FrequencyClamp : public ::testing::TestWithParam<ClampCase> {};

// Reads the processor's selection under nodeLock. In the tests below, -1 means nothing is
// selected.
int selectionOf (KelvarisLumAudioProcessor& processor)
{
    const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
    return processor.selectedNode;
}

// A cleared slot is inactive, at 440 Hz and 0 dB. A new table, a removed slot and a table after
// clearNodes all look like this.
void expectCleared (const Node& node)
{
    EXPECT_FALSE (node.active);
    EXPECT_EQ (node.frequencyHz, 440.0f);
    EXPECT_EQ (node.gainDb, 0.0f);
}

// Compares every slot with exact float equality, so any change to a stored value makes the tables
// differ.
bool sameTable (const KelvarisLumAudioProcessor::NodeArray& a, const KelvarisLumAudioProcessor::NodeArray& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].active != b[i].active || a[i].frequencyHz != b[i].frequencyHz || a[i].gainDb != b[i].gainDb)
            return false;

    return true;
}
} // namespace

TEST_P (FrequencyClamp, LimitsToRangeOfSampleRate)
{
    const auto& row = GetParam();
    // Called as a static member, with no prepared processor involved.
    EXPECT_NEAR (KelvarisLumAudioProcessor::clampNodeFrequency (row.hz, row.sampleRate), row.expected, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Cases, FrequencyClamp, ::testing::ValuesIn (clampCases),
                          [] (const ::testing::TestParamInfo<ClampCase>& row) { return std::string (row.param.name); });

namespace
{
// One add row: sample rate, the values passed to addNode, and the values expected in the slot.
struct AddCase
{
    const char* name;
    double sampleRate;
    float hz, gainDb;
    float storedHz, storedGainDb;
};

// Gains are limited to ±24 dB. A NaN frequency is stored as 18 Hz and a NaN gain as 0 dB.
const AddCase addCases[] {
    { "LowFrequencyAt44100", 44100.0, 5.0f, 0.0f, 18.0f, 0.0f },
    { "HighFrequencyAt44100", 44100.0, 30000.0f, 0.0f, 20286.0f, 0.0f },
    { "HighFrequencyAt48000", 48000.0, 30000.0f, 0.0f, 22000.0f, 0.0f },
    { "GainAboveLimit", 44100.0, 1000.0f, 30.0f, 1000.0f, 24.0f },
    { "GainBelowLimit", 44100.0, 1000.0f, -40.0f, 1000.0f, -24.0f },
    { "GainInsideLimit", 44100.0, 1000.0f, -7.25f, 1000.0f, -7.25f },
    { "NaNFrequencyAndGain", 44100.0, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 18.0f, 0.0f },
};

void PrintTo (const AddCase& row, std::ostream* os)
{
    *os << row.name;
}

class AddNodeClamps : public ::testing::TestWithParam<AddCase> {};
} // namespace

TEST_P (AddNodeClamps, StoresClampedValuesAndSelects)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (row.sampleRate, 512);

    // On an empty table the first add returns slot 0.
    ASSERT_EQ (processor.addNode (row.hz, row.gainDb), 0);
    const auto nodes = processor.copyNodes();
    EXPECT_TRUE (nodes[0].active);
    EXPECT_NEAR (nodes[0].frequencyHz, row.storedHz, 1.0e-3f);
    EXPECT_EQ (nodes[0].gainDb, row.storedGainDb);
    // addNode selects the slot it filled.
    EXPECT_EQ (selectionOf (processor), 0);

    // setNode applies the same limits.
    ASSERT_TRUE (processor.setNode (0, row.hz, row.gainDb));
    EXPECT_NEAR (processor.copyNodes()[0].frequencyHz, row.storedHz, 1.0e-3f);
    EXPECT_EQ (processor.copyNodes()[0].gainDb, row.storedGainDb);
}

INSTANTIATE_TEST_SUITE_P (Cases, AddNodeClamps, ::testing::ValuesIn (addCases),
                          [] (const ::testing::TestParamInfo<AddCase>& row) { return std::string (row.param.name); });

class NodeTable : public ::testing::Test
{
protected:
    // At 44100 Hz the upper frequency bound is 20286 Hz.
    void SetUp() override { processor.prepareToPlay (44100.0, 512); }

    KelvarisLumAudioProcessor processor;
};

TEST_F (NodeTable, NewTableIsClearedWithoutSelection)
{
    for (const auto& node : processor.copyNodes())
        expectCleared (node);

    EXPECT_EQ (selectionOf (processor), -1);
    EXPECT_EQ (processor.countActiveNodes(), 0);
    EXPECT_EQ (processor.getLowestNodeFrequency(), 0.0f);
}

TEST_F (NodeTable, AddFillsTheFirstFreeSlot)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ (processor.addNode (100.0f * (float) (i + 1), 0.0f), i);

    ASSERT_TRUE (processor.removeNode (2));
    // Once slot 2 is freed, the next add reuses it and selects it instead of going to slot 5.
    EXPECT_EQ (processor.addNode (900.0f, 0.0f), 2);
    EXPECT_EQ (selectionOf (processor), 2);
    // With the gap filled, the next free slot is 5.
    EXPECT_EQ (processor.addNode (950.0f, 0.0f), 5);
}

TEST_F (NodeTable, FullTableRefusesAndChangesNothing)
{
    // Frequencies 50, 60 and so on up to 360 Hz, all inside the range, fill every slot.
    for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
        ASSERT_EQ (processor.addNode (50.0f + 10.0f * (float) i, 0.0f), i);

    // setNode moves the selection to 7, so the test can show the refused add leaves it alone.
    ASSERT_TRUE (processor.setNode (7, 333.0f, 1.0f));
    const auto before = processor.copyNodes();

    EXPECT_EQ (processor.addNode (1000.0f, 3.0f), -1);
    EXPECT_TRUE (sameTable (processor.copyNodes(), before));
    EXPECT_EQ (selectionOf (processor), 7);
    // The count after filling kMaxNodes slots is expected to be 32.
    EXPECT_EQ (processor.countActiveNodes(), 32);
}

TEST_F (NodeTable, SetNodeRefusesOutsideIndexesAndInactiveSlots)
{
    ASSERT_EQ (processor.addNode (200.0f, 0.0f), 0);
    ASSERT_EQ (processor.addNode (300.0f, 0.0f), 1);
    ASSERT_TRUE (processor.setNode (0, 250.0f, 2.0f));
    const auto before = processor.copyNodes();

    // -1, 32 and 1000 lie outside the table; 5 is inside but was never filled.
    for (int index : { -1, 32, 1000, 5 })
    {
        EXPECT_FALSE (processor.setNode (index, 500.0f, 0.0f)) << index;
        // A refused setNode leaves the selection at 0, where the successful setNode put it.
        EXPECT_EQ (selectionOf (processor), 0) << index;
    }

    EXPECT_TRUE (sameTable (processor.copyNodes(), before));
    EXPECT_TRUE (processor.setNode (1, 310.0f, -1.0f));
    EXPECT_EQ (selectionOf (processor), 1);
}

TEST_F (NodeTable, RemoveClearsSlotAndOnlyItsOwnSelection)
{
    ASSERT_EQ (processor.addNode (200.0f, 3.0f), 0);
    ASSERT_EQ (processor.addNode (300.0f, 0.0f), 1);
    ASSERT_EQ (selectionOf (processor), 1);

    // Removing another slot keeps the selection at 1.
    EXPECT_TRUE (processor.removeNode (0));
    EXPECT_EQ (selectionOf (processor), 1);
    expectCleared (processor.copyNodes()[0]);

    EXPECT_TRUE (processor.removeNode (1));
    // Removing the selected slot drops the selection to -1.
    EXPECT_EQ (selectionOf (processor), -1);

    // Slot 0 is already cleared, so removing it again is refused just like an out-of-range index.
    for (int index : { -1, 0, 32 })
        EXPECT_FALSE (processor.removeNode (index)) << index;
}

TEST_F (NodeTable, ClearEmptiesTableAndAsksForFilterReset)
{
    KelvarisLumProcessorTestAccess access (processor);
    processor.addNode (200.0f, 3.0f);
    processor.addNode (400.0f, 3.0f);
    // Adding nodes does not request a filter reset; only clearNodes does here.
    ASSERT_FALSE (access.filterResetPending());

    processor.clearNodes();

    for (const auto& node : processor.copyNodes())
        expectCleared (node);

    EXPECT_EQ (selectionOf (processor), -1);
    EXPECT_EQ (processor.countActiveNodes(), 0);
    EXPECT_TRUE (access.filterResetPending());
}

TEST_F (NodeTable, LowestFrequencyIgnoresInactiveSlots)
{
    processor.addNode (500.0f, 0.0f);
    processor.addNode (150.0f, 0.0f);
    processor.addNode (800.0f, 0.0f);
    // 150 Hz is the lowest while its slot is active.
    EXPECT_EQ (processor.getLowestNodeFrequency(), 150.0f);

    processor.removeNode (1);
    // The cleared slot now holds 440 Hz, below 500 Hz, so 500 is only returned because inactive
    // slots are skipped.
    EXPECT_EQ (processor.getLowestNodeFrequency(), 500.0f);
}

namespace
{
// One transpose row: node frequencies in slot order, the MIDI note, and the frequency expected in
// each slot afterwards.
struct TransposeCase
{
    const char* name;
    std::vector<float> nodesHz;
    int midiNote;
    std::vector<float> expectedHz;
};

// The lowest active node goes to 440 × 2^((note − 69) / 12), and every node keeps its ratio to it.
// In the three-node row, 200 Hz goes to 440 Hz, a factor of 2.2, so 300 and 500 Hz become 660 and
// 1100 Hz. In the last row, 8000 × 3.52 = 28160 Hz, above the 20286 Hz limit at 44.1 kHz.
const std::vector<TransposeCase> transposeCases {
    { "TwoNodesToMiddleC", { 110.0f, 220.0f }, 60, { 261.6256f, 523.2511f } },
    { "OneNodeToLowestA", { 110.0f }, 21, { 27.5f } },
    { "RatiosKeptAcrossThreeNodes", { 300.0f, 200.0f, 500.0f }, 69, { 660.0f, 440.0f, 1100.0f } },
    { "UpperNodeCutOffByClamp", { 1000.0f, 8000.0f }, 105, { 3520.0f, 20286.0f } },
};

void PrintTo (const TransposeCase& row, std::ostream* os)
{
    *os << row.name;
}

class Transpose : public ::testing::TestWithParam<TransposeCase> {};
} // namespace

TEST_P (Transpose, LowestNodeLandsOnNoteAndRatiosStay)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    // All nodes start at -2 dB, so the check can show transposition keeps gains unchanged.
    for (auto hz : row.nodesHz)
        processor.addNode (hz, -2.0f);

    // A 5000 Hz node in the slot right after the row's nodes, removed next, leaves a cleared slot.
    // Its 440 Hz must neither move nor act as the lowest node.
    processor.addNode (5000.0f, 0.0f);
    processor.removeNode ((int) row.nodesHz.size()); // an inactive slot in between must stay as it is
    // Also sets slot 0's gain to 1.5 dB and selects slot 0, so the selection check below shows
    // transposing keeps it.
    processor.setNode (0, row.nodesHz[0], 1.5f);

    processor.transposeNodesToNote (row.midiNote);
    const auto nodes = processor.copyNodes();

    for (size_t i = 0; i < row.expectedHz.size(); ++i)
    {
        EXPECT_TRUE (nodes[i].active);
        EXPECT_NEAR (nodes[i].frequencyHz, row.expectedHz[i], row.expectedHz[i] * 2.0e-6f) << "slot " << i;
        EXPECT_EQ (nodes[i].gainDb, i == 0 ? 1.5f : -2.0f) << "slot " << i;
    }

    // The cleared slot keeps its cleared values through the transpose.
    expectCleared (nodes[row.nodesHz.size()]);
    EXPECT_EQ (selectionOf (processor), 0);
}

INSTANTIATE_TEST_SUITE_P (Cases, Transpose, ::testing::ValuesIn (transposeCases),
                          [] (const ::testing::TestParamInfo<TransposeCase>& row) { return std::string (row.param.name); });

TEST_F (NodeTable, TransposeWithoutActiveNodesChangesNothing)
{
    // The slot is removed again at once, so no active node is left to act as the reference.
    processor.addNode (300.0f, 0.0f);
    processor.removeNode (0);
    processor.transposeNodesToNote (60);

    for (const auto& node : processor.copyNodes())
        expectCleared (node);
}

TEST_F (NodeTable, StoredNodesAreNotReclampedWhenRateChanges)
{
    // 21000 Hz is below both 96000 × 0.46 and 22000, so it is stored as given.
    processor.prepareToPlay (96000.0, 512);
    processor.addNode (21000.0f, 0.0f);
    processor.prepareToPlay (44100.0, 512);
    // Preparing at a lower rate leaves the stored value untouched.
    EXPECT_EQ (processor.copyNodes()[0].frequencyHz, 21000.0f);

    // What it plays is clamped to the new rate.
    EXPECT_NEAR (processor.getEffectiveNodeFrequency (processor.copyNodes()[0], 0, true), 20286.0f, 1.0e-2f);
}
