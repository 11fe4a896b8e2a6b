/*
 * Proposes a node table from the input analyser's current dB spectrum. It collects local peaks
 * above -54 dB between 20 Hz and the lower of 0.45 times the sample rate and 20 kHz, and orders
 * them loudest first. It then accepts each peak that lies at least 0.16 octave from every one
 * already taken, up to the requested count, and turns its level into a gain. The result replaces
 * the whole table under nodeLock and selects slot 0; when nothing qualifies, the table stays as it
 * was.
 */
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLearnThresholdDb = -54.0f;
constexpr float kLearnLowestHz = 20.0f;
constexpr float kLearnHighestHz = 20000.0f;
constexpr float kMinimumSpacingOctaves = 0.16f;

struct Candidate
{
    float frequencyHz;
    float levelDb;
};

// -10 dB at the threshold rising linearly to 16 dB at -6 dB and above.
float gainForLevel (float levelDb)
{
    if (levelDb < kLearnThresholdDb)
        return -10.0f;

    if (levelDb > -6.0f)
        return 16.0f;

    // Example: a peak at -30 dB gives 24 × 26 / 48 − 10 = 3 dB.
    return (levelDb + 54.0f) * 26.0f / 48.0f - 10.0f;
}

bool isLocalPeak (const std::vector<float>& spectrum, size_t k)
{
    const auto d = spectrum[k];
    // Ties count, so a flat top yields several adjacent candidates, and the spacing rule later
    // keeps only one of them. The caller keeps k two bins away from both ends.
    return d >= spectrum[k - 1] && d >= spectrum[k + 1] && d >= spectrum[k - 2] && d >= spectrum[k + 2];
}

std::vector<Candidate> findCandidates (const std::vector<float>& spectrum, double sampleRate)
{
    const auto binHz = (float) sampleRate / (float) KelvarisLumAudioProcessor::kFftSize;
    const auto highestHz = std::min ((float) (0.45 * sampleRate), kLearnHighestHz);

    std::vector<Candidate> candidates;

    for (size_t k = 2; k + 2 < spectrum.size(); ++k)
    {
        const auto f = binHz * (float) k;
        const auto d = spectrum[k];

        if (f < kLearnLowestHz || f > highestHz)
            continue;

        if (d < kLearnThresholdDb)
            continue;

        if (! isLocalPeak (spectrum, k))
            continue;

        candidates.push_back ({ f, d });
    }

    return candidates;
}

bool isTooCloseToAccepted (float frequencyHz, const KelvarisLumAudioProcessor::NodeArray& table, int accepted)
{
    for (int i = 0; i < accepted; ++i)
        if (std::abs (std::log2 (frequencyHz / table[(size_t) i].frequencyHz)) < kMinimumSpacingOctaves)
            return true;

    return false;
}
} // namespace

void KelvarisLumAudioProcessor::learnFromSpectrum (int maxNodes)
{
    // The table has only kMaxNodes slots; a limit below one can accept nothing.
    const auto limit = std::min (maxNodes, kMaxNodes);

    if (limit < 1)
        return;

    std::vector<float> spectrum;
    copySpectrumDb (inputAnalyzer, spectrum);

    // Fewer than five bins leave no bin with two neighbours on each side.
    if (spectrum.size() < 5)
        return;

    auto candidates = findCandidates (spectrum, getSampleRateNow());

    if (candidates.empty())
        return;

    std::sort (candidates.begin(), candidates.end(),
               [] (const Candidate& a, const Candidate& b) { return a.levelDb > b.levelDb; });

    NodeArray learnt;
    learnt.fill (kClearedNode);
    int accepted = 0;

    for (const auto& candidate : candidates)
    {
        if (accepted >= limit)
            break;

        if (isTooCloseToAccepted (candidate.frequencyHz, learnt, accepted))
            continue;

        learnt[(size_t) accepted++] = { true, candidate.frequencyHz, gainForLevel (candidate.levelDb) };
    }

    if (accepted == 0)
        return;

    {
        const juce::SpinLock::ScopedLockType lock (nodeLock);
        nodes = learnt;
        selectedNode = 0;
    }

    notifyNodeTableEdited();
}
