/*
 * Shared helpers for the processor tests: reaching parameters by id, building bus layouts with one
 * input and one output, making sine, noise and impulse buffers, running them through processBlock,
 * and measuring or comparing the results. setParameter goes through the parameter's normalised
 * value as a host would, while setRawParameter writes the stored atomic value directly. Sines are
 * generated from absolute sample indices, so consecutive blocks join without a phase jump.
 */
#pragma once

#include <cmath>
#include <initializer_list>

#include "processor/PluginProcessor.h"

/** Small helpers shared by the processor tests: parameters, layouts, test signals, levels. */
namespace KelvarisLumTest
{
inline juce::RangedAudioParameter& parameterOf (KelvarisLumAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    // An unknown id trips this assertion in a debug build.
    jassert (parameter != nullptr);
    return *parameter;
}

/** Sets a parameter the way a host does: through its normalised value, so the step applies. */
inline void setParameter (KelvarisLumAudioProcessor& processor, const char* id, float value)
{
    auto& parameter = parameterOf (processor, id);
    // convertTo0to1 maps the plain value into the parameter's range, and setting the normalised
    // value converts it back through that range, so the parameter's limits hold.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

/** Writes the raw value directly, for values a host could never send (NaN, off-grid). */
inline void setRawParameter (KelvarisLumAudioProcessor& processor, const char* id, float value)
{
    // Bypasses the range altogether, so the stored value may lie outside it or be NaN.
    processor.parameters.getRawParameterValue (id)->store (value);
}

inline float rawParameter (KelvarisLumAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Gives one input bus and one output bus with the given channel sets, the shape setBusesLayout is
// given here.
inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

inline bool useMono (KelvarisLumAudioProcessor& processor)
{
    // Returns whether the processor accepted mono in and out, which a test should check before
    // relying on one channel.
    return processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
}

// firstSample shifts the phase so a block starting there continues the same sine; at 1000 Hz and
// 48000 Hz the wave repeats every 48 samples.
inline juce::AudioBuffer<float> makeSine (int channels, int numSamples, double sampleRate, double hz,
                                          float amplitude, int firstSample = 0)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < numSamples; ++j)
            buffer.setSample (c, j, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz
                                                                  * (double) (firstSample + j) / sampleRate));

    return buffer;
}

/** A deterministic broadband test signal in -0.5..0.5, different on each channel. */
inline juce::AudioBuffer<float> makeNoise (int channels, int numSamples, int seed)
{
    // A fixed seed gives the same buffer on every run; channels draw in turn from one generator,
    // which is why they differ.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < numSamples; ++j)
            buffer.setSample (c, j, random.nextFloat() - 0.5f);

    return buffer;
}

inline juce::AudioBuffer<float> makeImpulse (int channels, int numSamples, float height = 0.5f)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    // The new buffer's contents are not set, so it is cleared before the single sample per channel
    // is written.
    buffer.clear();

    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, 0, height);

    return buffer;
}

inline void process (KelvarisLumAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Runs a steady sine through the processor block by block and returns the last block. */
inline juce::AudioBuffer<float> processSine (KelvarisLumAudioProcessor& processor, int channels, double sampleRate,
                                             double hz, float amplitude, int blockSize, int blocks)
{
    // Each block starts at sample b * blockSize, so the sine runs on across blocks; with zero
    // blocks the returned buffer is empty.
    juce::AudioBuffer<float> block;

    for (int b = 0; b < blocks; ++b)
    {
        block = makeSine (channels, blockSize, sampleRate, hz, amplitude, b * blockSize);
        process (processor, block);
    }

    return block;
}

inline float rmsOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int j = 0; j < buffer.getNumSamples(); ++j)
            if (! std::isfinite (buffer.getSample (c, j)))
                return false;

    return true;
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Counts must match first; each channel is then compared as raw bytes, so identical NaNs count
    // as equal while +0 and -0 differ.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

inline float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    float worst = 0.0f;

    // Takes the worst over a's samples; an empty buffer gives zero.
    for (int j = 0; j < a.getNumSamples(); ++j)
        worst = std::max (worst, std::abs (a.getSample (channel, j) - b.getSample (channel, j)));

    return worst;
}
} // namespace KelvarisLumTest
