/*
 * Edits and reads the node table, every access holding nodeLock. Each edit checks its slot, clamps
 * frequency and gain into playable ranges, updates the selection and releases the lock. Only then
 * does it tell the host that the state changed; an edit that changes nothing returns early without
 * that notice. Slots are never compacted, so a node keeps its index until it is removed.
 */
#include "PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
float limitGain (float gainDb)
{
    // NaN falls to 0 dB so that nothing unplayable enters the table.
    if (std::isnan (gainDb))
        return 0.0f;

    return juce::jlimit (-24.0f, 24.0f, gainDb);
}

bool isValidIndex (int index)
{
    return index >= 0 && index < KelvarisLumAudioProcessor::kMaxNodes;
}
} // namespace

void KelvarisLumAudioProcessor::notifyNodeTableEdited()
{
    // The nodes travel in the saved state but are no parameters: tell the host that the
    // project has changed, so that it offers to save it.
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

float KelvarisLumAudioProcessor::clampNodeFrequency (float hz, double sampleRate)
{
    // The lower bound is tested first; `! (hz >= 18)` also sends NaN there.
    if (! (hz >= 18.0f))
        return 18.0f;

    // At 44.1 kHz the ceiling is 0.46 × 44100 = 20286 Hz; at 48 kHz and above, the 22 kHz cap
    // applies.
    const auto upper = std::min ((float) (0.46 * sampleRate), 22000.0f);
    return std::min (hz, upper);
}

int KelvarisLumAudioProcessor::addNode (float hz, float gainDb)
{
    int added = -1;

    {
        const juce::SpinLock::ScopedLockType lock (nodeLock);

        // Takes the first cleared slot; with all 32 slots active the result stays -1 and no notice
        // is sent.
        for (int index = 0; index < kMaxNodes && added < 0; ++index)
        {
            auto& node = nodes[(size_t) index];

            if (node.active)
                continue;

            node = { true, clampNodeFrequency (hz, getSampleRateNow()), limitGain (gainDb) };
            selectedNode = index;
            added = index;
        }
    }

    if (added >= 0)
        notifyNodeTableEdited();

    return added;
}

bool KelvarisLumAudioProcessor::setNode (int index, float hz, float gainDb)
{
    if (! isValidIndex (index))
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (nodeLock);
        auto& node = nodes[(size_t) index];

        // A cleared slot is left cleared and the call reports false.
        if (! node.active)
            return false;

        node.frequencyHz = clampNodeFrequency (hz, getSampleRateNow());
        node.gainDb = limitGain (gainDb);
        selectedNode = index;
    }

    notifyNodeTableEdited();
    return true;
}

bool KelvarisLumAudioProcessor::removeNode (int index)
{
    if (! isValidIndex (index))
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (nodeLock);

        if (! nodes[(size_t) index].active)
            return false;

        nodes[(size_t) index] = kClearedNode;

        // The selection is dropped only when it pointed at the removed slot; other indices stay
        // valid because slots do not move.
        if (selectedNode == index)
            selectedNode = -1;
    }

    notifyNodeTableEdited();
    return true;
}

void KelvarisLumAudioProcessor::clearNodes()
{
    {
        const juce::SpinLock::ScopedLockType lock (nodeLock);
        nodes.fill (kClearedNode);
        selectedNode = -1;
        requestFilterReset();
    }

    notifyNodeTableEdited();
}

void KelvarisLumAudioProcessor::transposeNodesToNote (int midiNote)
{
    // Equal temperament with A4 = 440 Hz: note 60 gives 440 × 2^(−9/12) ≈ 261.6 Hz.
    const auto target = std::pow (2.0f, ((float) midiNote - 69.0f) / 12.0f) * 440.0f;

    {
        const juce::SpinLock::ScopedLockType lock (nodeLock);
        auto lowest = std::numeric_limits<float>::max();
        bool anyActive = false;

        for (const auto& node : nodes)
        {
            if (node.active)
            {
                anyActive = true;
                lowest = std::min (lowest, node.frequencyHz);
            }
        }

        // An empty table returns here, the lock releasing on scope exit, and the host gets no
        // notice.
        if (! anyActive || lowest <= 0.0f)
            return;

        // Every active node is scaled by the same ratio, so the lowest lands on the target and the
        // intervals are kept; clamping can still move nodes near either limit.
        const auto ratio = target / lowest;
        const auto sampleRate = getSampleRateNow();

        for (auto& node : nodes)
            if (node.active)
                node.frequencyHz = clampNodeFrequency (node.frequencyHz * ratio, sampleRate);
    }

    notifyNodeTableEdited();
}

int KelvarisLumAudioProcessor::countActiveNodes() const
{
    const juce::SpinLock::ScopedLockType lock (nodeLock);
    int count = 0;

    for (const auto& node : nodes)
        count += node.active ? 1 : 0;

    return count;
}

KelvarisLumAudioProcessor::NodeArray KelvarisLumAudioProcessor::copyNodes() const
{
    const juce::SpinLock::ScopedLockType lock (nodeLock);
    return nodes;
}

float KelvarisLumAudioProcessor::getLowestNodeFrequency() const
{
    const juce::SpinLock::ScopedLockType lock (nodeLock);
    return lowestActiveFrequency (nodes);
}

// Static and lock-free, so the caller passes a copy or holds nodeLock itself, as
// getLowestNodeFrequency does.
float KelvarisLumAudioProcessor::lowestActiveFrequency (const NodeArray& table)
{
    auto lowest = std::numeric_limits<float>::max();

    for (const auto& node : table)
        if (node.active)
            lowest = std::min (lowest, node.frequencyHz);

    return lowest == std::numeric_limits<float>::max() ? 0.0f : lowest;
}
