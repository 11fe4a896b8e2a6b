#pragma once

#include "processor/PluginProcessor.h"
#include "ProcessorTestHelpers.h"

#include <cmath>
#include <functional>

/** Helpers that feed a processor the way a host does: blocks of audio, one after another. */
namespace KelvarisLumTesting
{
/** Sample value of channel `channel` at absolute sample position `position`. */
using Signal = std::function<float (int channel, std::int64_t position)>;

inline Signal silence()
{
    return [] (int, std::int64_t) { return 0.0f; };
}

inline Signal sine (double frequencyHz, double sampleRate, float amplitude)
{
    return [=] (int, std::int64_t position)
    {
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * (double) position / sampleRate);
    };
}

/** Runs `totalSamples` samples of `signal` through the processor in blocks of `blockSize`
    (the last block may be shorter); `position` carries the signal's time across calls. */
inline void processSamples (KelvarisLumAudioProcessor& processor, std::int64_t totalSamples, int blockSize,
                            const Signal& signal, std::int64_t& position, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    while (totalSamples > 0)
    {
        const auto n = (int) std::min ((std::int64_t) blockSize, totalSamples);
        buffer.setSize (channels, n, false, false, true);

        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < n; ++j)
                buffer.setSample (c, j, signal (c, position + j));

        processor.processBlock (buffer, midi);
        position += n;
        totalSamples -= n;
    }
}

inline void processSamples (KelvarisLumAudioProcessor& processor, std::int64_t totalSamples, int blockSize,
                            const Signal& signal)
{
    std::int64_t position = 0;
    processSamples (processor, totalSamples, blockSize, signal, position);
}

/** True when every sample of the buffer is a finite number. */
inline bool allSamplesFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int j = 0; j < buffer.getNumSamples(); ++j)
            if (! std::isfinite (buffer.getSample (c, j)))
                return false;

    return true;
}

using KelvarisLumTest::setParameter;

inline float parameterValue (const KelvarisLumAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline const char* const parameterIds[] = { "bypass", "holdSpectrum", "noteSnap", "harmonicSnap", "midiFollow",
                                            "rootNote", "mode", "centerTarget", "freqOffsetSemitones",
                                            "globalGainDb", "freqSpread", "stereoSpreadCents", "steepness",
                                            "resonance", "noise", "noteGridFilter", "mix" };

inline std::vector<float> inputSpectrum (const KelvarisLumAudioProcessor& processor)
{
    std::vector<float> values;
    processor.copySpectrumDb (processor.inputAnalyzer, values);
    return values;
}

inline std::vector<float> outputSpectrum (const KelvarisLumAudioProcessor& processor)
{
    std::vector<float> values;
    processor.copySpectrumDb (processor.outputAnalyzer, values);
    return values;
}
} // namespace KelvarisLumTesting
