#include <gtest/gtest.h>

#include "support/ProcessorDriving.h"

#include <random>

namespace
{
using namespace KelvarisLumTesting;

// Hosts may jump every tuning parameter from one block to the next. High-Q cascades at full
// gain then see their coefficients change under a loaded state; whatever that does to the
// filter states, the output must stay a finite, limited signal.
TEST (AutomationStability, RandomJumpsEveryBlockKeepTheOutputFiniteAndLimited)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (44100.0, 128);

    std::mt19937 random (20261216u);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int i = 0; i < 13; ++i)
        processor.addNode (40.0f * std::pow (1.6f, (float) i), 24.0f);

    setParameter (processor, "noise", 1.0f);
    setParameter (processor, "globalGainDb", 48.0f);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    std::int64_t position = 0;
    const auto input = sine (220.0, 44100.0, 0.9f);

    for (int block = 0; block < 3000; ++block)
    {
        setParameter (processor, "steepness", unit (random));
        setParameter (processor, "resonance", unit (random));
        setParameter (processor, "freqOffsetSemitones", -48.0f + 96.0f * unit (random));
        setParameter (processor, "freqSpread", -1.0f + 2.0f * unit (random));
        setParameter (processor, "stereoSpreadCents", -70.0f + 140.0f * unit (random));

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 128; ++j)
                buffer.setSample (c, j, input (c, position + j));

        position += 128;
        processor.processBlock (buffer, midi);

        ASSERT_TRUE (allSamplesFinite (buffer)) << "block " << block;
        ASSERT_LE (buffer.findMinMax (0, 0, 128).getEnd(), 0.98f) << "block " << block;
        ASSERT_GE (buffer.findMinMax (1, 0, 128).getStart(), -0.98f) << "block " << block;
    }
}

// A single broken sample from the host must not silence or poison the effect for good.
TEST (AutomationStability, ANonFiniteInputSampleDoesNotPoisonLaterBlocks)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    processor.addNode (1000.0f, 0.0f);
    setParameter (processor, "steepness", 0.0f); // one stage: unity gain at the node

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 10, std::numeric_limits<float>::infinity());
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (allSamplesFinite (buffer));

    std::int64_t position = 0;
    const auto input = sine (1000.0, 44100.0, 0.5f);
    float peak = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 256; ++j)
                buffer.setSample (c, j, input (c, position + j));

        position += 256;
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (allSamplesFinite (buffer)) << "block " << block;
        peak = buffer.getMagnitude (0, 0, 256);
    }

    EXPECT_NEAR (peak, 0.5f, 0.05f) << "the node plays again after the broken sample";
}
} // namespace
