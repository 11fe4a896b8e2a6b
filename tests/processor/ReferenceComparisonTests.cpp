/*
 * Compares the processor sample by sample with an independent filter-bank model from
 * ReferenceFilterBank.h. Each table case sets the same seven parameters on both and places nodes
 * in given slots. It then feeds four 256-sample blocks of noise plus a sine at the first node's
 * frequency through both. Every sample must match within 1e-5. A second test changes the frequency
 * offset and one node between blocks and checks that both stay in step.
 */
#include <gtest/gtest.h>

#include "support/ProcessorTestHelpers.h"
#include "support/ReferenceFilterBank.h"

using namespace KelvarisLumTest;
using KelvarisLumReference::NodeSpec;

namespace
{
// channels 1 switches the processor to mono. nodes give slot, frequency and gain, and their slots
// need not be contiguous.
struct ReferenceCase
{
    const char* name;
    int channels;
    KelvarisLumReference::Settings settings;
    std::vector<NodeSpec> nodes;
};

// Settings chosen with moderate Q: at very high Q, a one-ulp difference in a coefficient
// already moves the resonance by more than the tolerance, and that is no fault.
KelvarisLumReference::Settings settingsWith (double rate, float steepness, float resonance, float spread,
                                             float cents, float offset, float gainDb, float mix)
{
    KelvarisLumReference::Settings s;
    s.sampleRate = rate;
    s.steepness = steepness;
    s.resonance = resonance;
    s.freqSpread = spread;
    s.stereoSpreadCents = cents;
    s.freqOffsetSemitones = offset;
    s.globalGainDb = gainDb;
    s.mix = mix;
    return s;
}

// Slots such as 5, 17 and 31 leave gaps in the node table. In the last row, the +12 semitone
// offset lifts the 18 kHz node to 36 kHz, above the 22.05 kHz Nyquist limit at 44.1 kHz.
const std::vector<ReferenceCase> referenceCases {
    { "MonoOneStageOneNode", 1, settingsWith (48000.0, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f), { { 0, 1000.0f, 0.0f } } },
    { "MonoTwoStagesThreeNodesDetuneUsesNegativeSide", 1, settingsWith (48000.0, 0.3f, 0.1f, 0.0f, 40.0f, 0.0f, 3.0f, 1.0f),
      { { 0, 300.0f, 0.0f }, { 3, 1200.0f, -6.0f }, { 9, 4000.0f, 4.5f } } },
    { "StereoThreeStagesSpreadAndDetune", 2, settingsWith (44100.0, 0.55f, 0.1f, 0.6f, 55.0f, 0.0f, 0.0f, 1.0f),
      { { 1, 220.0f, 0.0f }, { 2, 660.0f, -3.0f }, { 6, 1500.0f, 2.0f }, { 13, 3100.0f, -9.0f } } },
    { "StereoFourStagesNegativeSpreadHalfMix", 2, settingsWith (48000.0, 0.9f, 0.05f, -0.7f, -30.0f, 0.0f, 6.0f, 0.5f),
      { { 0, 500.0f, 0.0f }, { 4, 2500.0f, -2.0f } } },
    { "StereoFourStagesOffsetAndGapsInTable", 2, settingsWith (96000.0, 1.0f, 0.0f, 0.25f, 70.0f, -7.5f, -4.0f, 0.8f),
      { { 5, 800.0f, 1.0f }, { 17, 1900.0f, -1.0f }, { 31, 5000.0f, 0.0f } } },
    { "StereoTwoStagesSixNodesClampAtTop", 2, settingsWith (44100.0, 0.4f, 0.15f, 0.0f, 20.0f, 12.0f, 0.0f, 1.0f),
      { { 0, 150.0f, 0.0f }, { 1, 450.0f, -4.0f }, { 2, 900.0f, -8.0f }, { 3, 2000.0f, 0.0f }, { 4, 7000.0f, -12.0f },
        { 5, 18000.0f, 0.0f } } },
};

void PrintTo (const ReferenceCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ReferenceComparison : public ::testing::TestWithParam<ReferenceCase> {};
} // namespace

TEST_P (ReferenceComparison, MatchesIndependentModelSampleBySample)
{
    const auto& testCase = GetParam();
    const auto& s = testCase.settings;

    KelvarisLumAudioProcessor processor;

    if (testCase.channels == 1)
    {
        ASSERT_TRUE (useMono (processor));
    }

    setParameter (processor, "steepness", s.steepness);
    setParameter (processor, "resonance", s.resonance);
    setParameter (processor, "freqSpread", s.freqSpread);
    setParameter (processor, "stereoSpreadCents", s.stereoSpreadCents);
    setParameter (processor, "freqOffsetSemitones", s.freqOffsetSemitones);
    setParameter (processor, "globalGainDb", s.globalGainDb);
    setParameter (processor, "mix", s.mix);

    constexpr int blockSize = 256;
    processor.prepareToPlay (s.sampleRate, blockSize);

    // Fill the slots below each node with placeholders so that it lands in its own slot.
    for (const auto& node : testCase.nodes)
    {
        // added starts at -1 so the body runs at least once. Copies are added until addNode
        // returns a slot at or above the wanted one. For example, with slot 0 taken, asking for
        // slot 3 adds at 1, 2 and 3. This relies on addNode filling the next free slot and on the
        // case listing its slots in ascending order.
        for (int added = -1; added >= 0 ? added < node.slot : true;)
        {
            added = processor.addNode (node.hz, node.gainDb);
            ASSERT_GE (added, 0);
        }
    }

    // Clears every slot the case does not name, which removes the placeholder copies; removeNode
    // is also called on slots that were never filled.
    for (int slot = 0; slot < KelvarisLumAudioProcessor::kMaxNodes; ++slot)
    {
        const bool wanted = std::any_of (testCase.nodes.begin(), testCase.nodes.end(),
                                         [slot] (const NodeSpec& n) { return n.slot == slot; });
        if (! wanted)
        {
            processor.removeNode (slot);
        }
    }

    // Guards that placement left exactly the case's nodes, so a mismatch below is a filter
    // difference and not a slot mix-up.
    ASSERT_EQ (processor.countActiveNodes(), (int) testCase.nodes.size());

    KelvarisLumReference::FilterBank reference (s, testCase.nodes);

    // Several blocks are compared so that filter state carried across block boundaries is checked
    // too.
    for (int block = 0; block < 4; ++block)
    {
        auto input = makeNoise (testCase.channels, blockSize, 17 + block);
        // A sine at the first node's frequency drives the resonances hard.
        auto sine = makeSine (testCase.channels, blockSize, s.sampleRate, testCase.nodes.front().hz, 0.3f, block * blockSize);

        for (int c = 0; c < testCase.channels; ++c)
            input.addFrom (c, 0, sine, c, 0, blockSize);

        // expected is a copy of the same input, so the model and the processor see identical
        // samples.
        auto expected = input;
        reference.processBlock (expected);
        process (processor, input);

        for (int c = 0; c < testCase.channels; ++c)
            for (int j = 0; j < blockSize; ++j)
                ASSERT_NEAR (input.getSample (c, j), expected.getSample (c, j), 1.0e-5f)
                    << "block " << block << ", channel " << c << ", sample " << j;
    }
}

TEST (ReferenceComparison, ChangesBetweenBlocksTakeEffectAtTheNextBlock)
{
    // Coefficients are renewed in every block from the current values: a step in a
    // parameter or a moved node shows up in the very next block, with the filter states kept.
    auto s = settingsWith (48000.0, 0.55f, 0.1f, 0.3f, 20.0f, 0.0f, 0.0f, 1.0f);
    // Only four parameters are set on the processor, so offset, gain and mix keep their defaults.
    // Those defaults match what settingsWith gives here: 0 semitones, 0 dB and 1.
    std::vector<NodeSpec> nodes { { 0, 400.0f, 0.0f }, { 1, 1700.0f, -3.0f } };

    KelvarisLumAudioProcessor processor;
    setParameter (processor, "steepness", s.steepness);
    setParameter (processor, "resonance", s.resonance);
    setParameter (processor, "freqSpread", s.freqSpread);
    setParameter (processor, "stereoSpreadCents", s.stereoSpreadCents);
    processor.prepareToPlay (s.sampleRate, 128);

    // Added into an empty table, the two nodes land in slots 0 and 1, as their specs state.
    for (const auto& node : nodes)
        processor.addNode (node.hz, node.gainDb);

    KelvarisLumReference::FilterBank reference (s, nodes);

    for (int block = 0; block < 6; ++block)
    {
        if (block == 2)
        {
            // At block 2 both sides take a +5 semitone offset: the processor through its
            // parameter, the model through its settings.
            setParameter (processor, "freqOffsetSemitones", 5.0f);
            reference.settings.freqOffsetSemitones = 5.0f;
        }

        if (block == 4)
        {
            // At block 4, node 1 moves from 1700 Hz at -3 dB to 2300 Hz at +2 dB on both sides,
            // with no reset of the filter state on either.
            processor.setNode (1, 2300.0f, 2.0f);
            reference.nodes[1] = { 1, 2300.0f, 2.0f };
        }

        auto input = makeNoise (2, 128, 80 + block);
        auto expected = input;
        reference.processBlock (expected);
        process (processor, input);

        for (int c = 0; c < 2; ++c)
            ASSERT_LT (maxAbsDifference (input, expected, c), 1.0e-5f) << "block " << block << ", channel " << c;
    }
}

// Each case is named after its row, so a failure report shows which setting diverged.
INSTANTIATE_TEST_SUITE_P (Settings, ReferenceComparison, ::testing::ValuesIn (referenceCases),
                          [] (const ::testing::TestParamInfo<ReferenceCase>& row) { return std::string (row.param.name); });
