/*
 * Drives a processor prepared at 44100 Hz with 512-sample blocks through forty more blocks of a
 * tone inside one counting scope. Each case sets a different mix of bypass, spectrum hold, noise
 * level and nodes, and the scope must record no allocation. The warm-up block, the output-match
 * request, the buffer and the MIDI buffer all come before counting, so only processBlock is
 * counted. A rising spectrum version shows that analysis frames completed inside the counted
 * blocks.
 */
#include <gtest/gtest.h>

#include "support/NamedCases.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorDriving.h"

using namespace KelvarisLumTesting;

namespace
{
struct AllocationCase
{
    const char* name;
    bool bypass;
    bool withNodes;
    bool hold;
    float noise;
};

void PrintTo (const AllocationCase& c, std::ostream* os) { *os << c.name; }

class AudioThreadAllocation : public ::testing::TestWithParam<AllocationCase> {};
} // namespace

// Once prepared, blocks of the prepared size with analysis on (frames completing inside
// them) allocate nothing.
TEST_P (AudioThreadAllocation, PreparedBlocksAllocateNothing)
{
    const auto& c = GetParam();
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // With analysis on, frame completion is part of the counted work.
    processor.analysisEnabled = true;
    setParameter (processor, "bypass", c.bypass ? 1.0f : 0.0f);
    setParameter (processor, "holdSpectrum", c.hold ? 1.0f : 0.0f);
    setParameter (processor, "noise", c.noise);

    if (c.withNodes)
    {
        processor.addNode (220.0f, 3.0f);
        processor.addNode (1500.0f, -6.0f);
    }

    std::int64_t position = 0;
    const auto tone = sine (440.0, 44100.0, 0.3f);
    // Warm up once: the first block may fill lazily created framework state.
    processSamples (processor, 512, 512, tone, position);
    // Requested after the warm-up so the match runs during the counted blocks.
    processor.requestOutputMatch();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto before = processor.getSpectrumVersion();
    ScopedAllocationCount count;

    // 40 blocks of 512 samples make 20480 samples, just under half a second at 44100 Hz.
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 512; ++j)
                buffer.setSample (ch, j, tone (ch, position + j));

        // Advancing the position keeps the tone continuous from block to block.
        position += 512;
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (count.finish(), 0u);
    EXPECT_GT (processor.getSpectrumVersion(), before);
}

INSTANTIATE_TEST_SUITE_P (Paths, AudioThreadAllocation,
                          ::testing::Values (AllocationCase { "Filtering", false, true, false, 0.0f },
                                             AllocationCase { "FilteringWithHoldAndNoise", false, true, true, 0.5f },
                                             AllocationCase { "Bypassed", true, true, false, 0.0f },
                                             AllocationCase { "NoNodes", false, false, false, 0.0f }),
                          NamedCase());
