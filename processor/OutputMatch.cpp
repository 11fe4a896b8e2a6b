#include "PluginProcessor.h"

#include "dsp/BrokenSamples.h"

#include <cmath>

void KelvarisLumAudioProcessor::requestOutputMatch()
{
    matchRequestNumber.fetch_add (1);
    matchDone.store (false);
    matchFailed.store (false, std::memory_order_relaxed);
    matchRequested.store (true);
}

bool KelvarisLumAudioProcessor::isOutputMatchBusy() const
{
    // Between a block taking the request and opening its window neither flag is set, so a
    // request that has no result yet counts as well.
    return matchRunning.load (std::memory_order_relaxed) || matchRequested.load()
           || matchResultNumber.load() != matchRequestNumber.load();
}

bool KelvarisLumAudioProcessor::takeOutputMatchResult (float& gainDb, bool& failed)
{
    if (! matchDone.exchange (false, std::memory_order_acquire))
        return false;

    if (matchResultNumber.load (std::memory_order_relaxed) != matchRequestNumber.load())
        return false;

    failed = matchFailed.load (std::memory_order_relaxed);
    gainDb = matchedGainDb;
    return true;
}

void KelvarisLumAudioProcessor::startOutputMatch()
{
    matchDrySumSquares = 0.0;
    matchWetSumSquares = 0.0;
    matchSampleCount = 0;
    // A sample rate that gives no window (zero, negative, not a number) fails at once below.
    const auto windowLength = std::ceil (5.0 * getSampleRateNow());
    matchSamplesRemaining = (windowLength > 0.0 && windowLength < 1.0e15) ? (std::int64_t) windowLength : 0;
    matchWindowNumber = matchRequestNumber.load();

    matchDone.store (false);
    matchFailed.store (false, std::memory_order_relaxed);
    matchRunning.store (matchSamplesRemaining > 0, std::memory_order_relaxed);

    // Without a window nothing would ever close it: report the failure now rather than never.
    if (matchSamplesRemaining <= 0)
        finishOutputMatch();
}

void KelvarisLumAudioProcessor::accumulateOutputMatch (const juce::AudioBuffer<float>& dry,
                                                       const juce::AudioBuffer<float>* wet, float normalisation,
                                                       int numChannels, int numSamples)
{
    if (! matchRunning.load (std::memory_order_relaxed))
        return;

    const auto counted = (int) std::min ((std::int64_t) numSamples, matchSamplesRemaining);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* drySamples = dry.getReadPointer (c);
        const auto* wetSamples = wet != nullptr ? wet->getReadPointer (c) : nullptr;

        for (int j = 0; j < counted; ++j)
        {
            // The dry level as the filters heard it: one broken sample would outweigh the
            // whole window and ask for the loudest output gain.
            const auto drySample = KelvarisLum::Dsp::isBrokenSample (drySamples[j]) ? 0.0 : (double) drySamples[j];
            matchDrySumSquares += drySample * drySample;

            if (wetSamples != nullptr)
            {
                const auto scaled = (double) (wetSamples[j] * normalisation);
                matchWetSumSquares += scaled * scaled;
            }
        }
    }

    matchSamplesRemaining -= counted;
    matchSampleCount += (std::int64_t) counted * std::max (numChannels, 1);

    if (matchSamplesRemaining <= 0)
        finishOutputMatch();
}

void KelvarisLumAudioProcessor::finishOutputMatch()
{
    matchRunning.store (false, std::memory_order_relaxed);
    bool failed = true;

    if (matchSampleCount > 0)
    {
        const auto rmsDry = (float) std::sqrt (matchDrySumSquares / (double) matchSampleCount);
        const auto rmsWet = (float) std::sqrt (matchWetSumSquares / (double) matchSampleCount);

        if (rmsDry >= 0.000001f && rmsWet >= 0.000001f)
        {
            matchedGainDb = juce::jlimit (-24.0f, 48.0f, juce::Decibels::gainToDecibels (rmsDry / rmsWet));
            failed = false;
        }
    }

    matchFailed.store (failed, std::memory_order_relaxed);
    matchResultNumber.store (matchWindowNumber, std::memory_order_relaxed);
    matchDone.store (true, std::memory_order_release);
}
