/*
 * Each analyzer state gathers the channel average of incoming samples in its fifo; every kFftSize
 * samples it windows them, transforms them and folds the bin levels into spectrumDb under the
 * state's lock, then bumps frameCounter. Readers copy spectrumDb under the same lock and poll
 * getSpectrumVersion to see new frames.
 */
#include "PluginProcessor.h"

void KelvarisLumAudioProcessor::captureSpectrum (SpectrumAnalyzerState& state, const juce::AudioBuffer<float>& buffer,
                                                 bool hold)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    for (int j = 0; j < numSamples; ++j)
    {
        float sum = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            sum += buffer.getSample (c, j);

        // Frames do not overlap: the fifo fills from zero, and the index is reset only after a
        // full frame is processed.
        state.fifo[state.fifoIndex++] = sum / (float) numChannels;

        if (state.fifoIndex < kFftSize)
            continue;

        std::fill (std::begin (state.fftData), std::end (state.fftData), 0.0f);

        for (int i = 0; i < kFftSize; ++i)
            state.fftData[i] = state.fifo[i] * analysisWindow[i];

        state.fft.performFrequencyOnlyForwardTransform (state.fftData);

        {
            const juce::SpinLock::ScopedLockType lock (state.lock);

            for (int k = 0; k < kSpectrumBins; ++k)
            {
                const auto magnitude = state.fftData[k] / (float) kFftSize;
                const auto db = juce::Decibels::gainToDecibels (magnitude, kSpectrumFloorDb);
                auto& shown = state.spectrumDb[k];

                // Hold keeps each bin's peak; otherwise it smooths, e.g. shown -60 dB and new -20
                // dB give 0.82*-60 + 0.18*-20 = -52.8. New levels above 6 dB count as 6 dB.
                shown = hold ? std::max (shown, db)
                             : 0.82f * shown + 0.18f * std::min (db, 6.0f);
            }
        }

        state.frameCounter.fetch_add (1);
        state.fifoIndex = 0;
    }
}

void KelvarisLumAudioProcessor::resetAnalyzer (SpectrumAnalyzerState& state)
{
    std::fill (std::begin (state.fifo), std::end (state.fifo), 0.0f);
    std::fill (std::begin (state.fftData), std::end (state.fftData), 0.0f);
    state.fifoIndex = 0;
}

void KelvarisLumAudioProcessor::resetSpectra()
{
    for (auto* state : { &inputAnalyzer, &outputAnalyzer })
    {
        const juce::SpinLock::ScopedLockType lock (state->lock);
        std::fill (std::begin (state->spectrumDb), std::end (state->spectrumDb), kSpectrumFloorDb);
    }
}

void KelvarisLumAudioProcessor::updateHoldState (bool hold)
{
    if (hold == lastHoldState)
        return;

    // Entering hold drops spectra to the floor so the peaks start fresh; leaving hold keeps the
    // current values.
    if (hold)
        resetSpectra();

    lastHoldState = hold;
}

void KelvarisLumAudioProcessor::copySpectrumDb (const SpectrumAnalyzerState& state, std::vector<float>& out) const
{
    out.resize ((size_t) kSpectrumBins);
    const juce::SpinLock::ScopedLockType lock (state.lock);
    std::copy (std::begin (state.spectrumDb), std::end (state.spectrumDb), out.begin());
}

std::uint64_t KelvarisLumAudioProcessor::getSpectrumVersion() const
{
    // The sum changes whenever either analyzer finishes a frame, so one number covers both.
    return inputAnalyzer.frameCounter.load() + outputAnalyzer.frameCounter.load();
}
