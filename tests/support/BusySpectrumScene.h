#pragma once

#include "ProcessorTestHelpers.h"

#include <cmath>

/** The spectrum view at its busiest, shared by the editor's pixel tests and its benchmark: both
    traces over the whole axis, both grids on with every note of the chromatic scale drawn,
    and all 32 nodes, each with a ghost marker. */
namespace KelvarisLumTesting
{
/** Fills the processor's two analysers from a second of tones over noise, so that both traces
    are jagged over the whole axis, and places 32 nodes with their grids switched on. */
inline void makeBusySpectrumScene (KelvarisLumAudioProcessor& processor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    processor.prepareToPlay (sampleRate, blockSize);
    processor.analysisEnabled.store (true);

    for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
        processor.addNode (30.0f * std::pow (1.22f, (float) i), (float) (i % 9) * 4.0f - 16.0f);

    KelvarisLumTest::setParameter (processor, "noise", 0.3f);
    KelvarisLumTest::setParameter (processor, "stereoSpreadCents", 40.0f);
    KelvarisLumTest::setParameter (processor, "noteSnap", 1.0f);
    KelvarisLumTest::setParameter (processor, "harmonicSnap", 1.0f);

    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::int64_t position = 0;

    for (int block = 0; block < (int) (sampleRate / blockSize); ++block)
    {
        for (int j = 0; j < blockSize; ++j, ++position)
        {
            const auto t = (double) position / sampleRate;
            const auto tones = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                             + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 2750.0 * t);
            const auto sample = (float) tones + 0.05f * (random.nextFloat() * 2.0f - 1.0f);

            buffer.setSample (0, j, sample);
            buffer.setSample (1, j, sample);
        }

        processor.processBlock (buffer, midi);
    }

    // The analysers stop moving, so every frame drawn from here on shows the same traces.
    processor.analysisEnabled.store (false);
}
} // namespace KelvarisLumTesting
