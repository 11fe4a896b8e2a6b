#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/InstructionSets.h"
#include "support/ProcessorTestAccess.h"
#include "support/ProcessorTestHelpers.h"

namespace
{
using KelvarisLumTest::setParameter;
using KelvarisLumTesting::InstructionSet;

struct RealtimeCase
{
    const char* name;
    int channels;
    double sampleRate;
    int blockSize;
    float steepness;
    bool bypass;
    int nodes;
};

const RealtimeCase realtimeCases[] {
    { "StereoOneStage", 2, 48000.0, 512, 0.0f, false, 32 },
    { "StereoTwoStages", 2, 48000.0, 512, 0.3f, false, 32 },
    { "StereoThreeStages", 2, 44100.0, 256, 0.55f, false, 32 },
    { "StereoFourStages", 2, 96000.0, 64, 1.0f, false, 32 },
    { "MonoFourStages", 1, 48000.0, 128, 1.0f, false, 32 },
    { "StereoSevenNodesLongOddBlocks", 2, 44100.0, 1001, 0.55f, false, 7 },
    { "StereoBypassed", 2, 48000.0, 512, 0.55f, true, 32 },
    { "StereoNoNodes", 2, 48000.0, 512, 0.55f, false, 0 },
};

void PrintTo (const RealtimeCase& row, std::ostream* os)
{
    *os << row.name;
}

/** A processor prepared for a case, with every feature that runs on the audio thread in use
    and its filter bank on the given instruction set. */
std::unique_ptr<KelvarisLumAudioProcessor> preparedProcessor (const RealtimeCase& row, InstructionSet set)
{
    auto processor = std::make_unique<KelvarisLumAudioProcessor>();
    KelvarisLumProcessorTestAccess access (*processor);
    access.limitInstructionSet (set);

    if (row.channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (processor->setBusesLayout (mono));
    }

    processor->prepareToPlay (row.sampleRate, row.blockSize);
    EXPECT_EQ (access.instructionSet(), set);
    setParameter (*processor, "steepness", row.steepness);
    setParameter (*processor, "noise", 0.6f);
    setParameter (*processor, "midiFollow", 1.0f);
    setParameter (*processor, "freqSpread", 0.4f);
    setParameter (*processor, "stereoSpreadCents", 25.0f);
    setParameter (*processor, "bypass", row.bypass ? 1.0f : 0.0f);
    processor->analysisEnabled.store (true);

    for (int i = 0; i < row.nodes; ++i)
        processor->addNode (60.0f * std::pow (1.17f, (float) i), (float) (i % 5) - 2.0f);

    processor->requestOutputMatch();
    return processor;
}

class BlockAllocations : public KelvarisLumTesting::OnEveryInstructionSet<RealtimeCase> {};
} // namespace

TEST_P (BlockAllocations, NoneOncePrepared)
{
    const auto& row = this->row();
    const auto set = this->set();

    auto processor = preparedProcessor (row, set);

    // Everything the blocks need is made before counting starts.
    juce::AudioBuffer<float> block (row.channels, row.blockSize);
    juce::AudioBuffer<float> shortBlock (row.channels, row.blockSize / 2);
    juce::MidiBuffer notes, noMidi;
    notes.ensureSize (256);
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 64), 5);
    notes.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 0), 9);
    juce::Random random (7);

    // Long enough for many analysis frames and for the five-second match to finish.
    const int blocks = (int) (6.0 * row.sampleRate / row.blockSize);
    std::size_t allocations = 0;

    for (int b = 0; b < blocks; ++b)
    {
        auto& buffer = (b % 5 == 4) ? shortBlock : block;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int j = 0; j < buffer.getNumSamples(); ++j)
                buffer.setSample (c, j, random.nextFloat() - 0.5f);

        if (b == blocks / 2)
        {
            // A Clear in the middle: the reset it asks for runs inside the next block.
            processor->clearNodes();
            processor->addNode (500.0f, 0.0f);
            processor->addNode (900.0f, 3.0f);
        }

        // Automation: the coefficients are worked out anew in the next block.
        if (b % 7 == 0)
            setParameter (*processor, "freqOffsetSemitones", (float) (b % 24) - 12.0f);

        KelvarisLumTesting::ScopedAllocationCount counting;
        processor->processBlock (buffer, (b % 3 == 0) ? notes : noMidi);
        allocations += counting.finish();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_FALSE (processor->isOutputMatchBusy());
}

INSTANTIATE_TEST_SUITE_P (Cases, BlockAllocations,
                          ::testing::Combine (::testing::ValuesIn (realtimeCases),
                                              ::testing::ValuesIn (KelvarisLumTesting::allInstructionSets)),
                          KelvarisLumTesting::NamedCaseOnInstructionSet());

TEST (AllocationCounterCheck, SeesADeliberateAllocation)
{
    KelvarisLumTesting::ScopedAllocationCount counting;
    auto values = std::make_unique<std::vector<float>> (16, 1.0f);
    EXPECT_GE (counting.finish(), 2u);
    EXPECT_EQ (values->size(), 16u);
}

TEST (AllocationCounterCheck, SeesTheProcessorGrowItsBuffersForAnOversizedBlock)
{
    // The one case where block processing is allowed to allocate: a block larger than the
    // prepared size. The counter has to notice it.
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.addNode (1000.0f, 0.0f);
    juce::AudioBuffer<float> oversized (2, 4096);
    oversized.clear();
    juce::MidiBuffer midi;

    KelvarisLumTesting::ScopedAllocationCount counting;
    processor.processBlock (oversized, midi);
    EXPECT_GT (counting.finish(), 0u);
}

TEST (AllocationCounterCheck, SeesTheCAllocatorToo)
{
    KelvarisLumTesting::ScopedAllocationCount counting;
    // Through a volatile pointer, so that the compiler cannot drop the pair.
    void* volatile memory = std::malloc (1024);
    std::free (memory);
    EXPECT_GE (counting.finish(), 1u);
}
