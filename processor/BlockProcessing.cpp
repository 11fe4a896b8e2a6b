/*
 * Runs the processor's audio block. The input is copied to a dry buffer and to a filter input in
 * which broken samples are silenced and optional pink noise is added. A filter bank of band-pass
 * cascades, one per node slot and channel, turns the filter input into a wet buffer, which is
 * mixed with the dry buffer, scaled and clamped into the host buffer. Coefficients and per-slot
 * gains are cached between blocks and worked out again only when their inputs change. Bypass, or a
 * snapshot with no active node, leaves the host buffer unfiltered.
 */
#include "PluginProcessor.h"

#include "dsp/BrokenSamples.h"

#include <cmath>

// Stops the build unless the bank's fixed capacities equal the processor's limits, which are used
// to index its slots, channels and stages.
static_assert (KelvarisLum::Dsp::ResonatorBank::maxSlots == KelvarisLumAudioProcessor::kMaxNodes
                   && KelvarisLum::Dsp::ResonatorBank::maxChannels == KelvarisLumAudioProcessor::kMaxChannels
                   && KelvarisLum::Dsp::ResonatorBank::maxStages == KelvarisLumAudioProcessor::kMaxStages,
               "the filter bank holds a cascade for every slot, channel and stage");

namespace
{
constexpr float kDefaultQ = (28.5f * 0.55f + 3.5f) * (5.45f * 0.55f + 0.55f);

// A switch parameter counts as on only above 0.5, so 0.5 itself is off.
bool isOn (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed) > 0.5f;
}

float valueOf (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

// Falls back when a derived value is NaN, so that nothing unplayable reaches the filters.
float orDefault (float value, float fallback)
{
    return std::isnan (value) ? fallback : value;
}

// Example: steepness 0.25 gives round(0.75) + 1 = 2 stages and 1.0 gives 4, clamped to
// 1..kMaxStages; NaN uses 0.55 and gives 3.
int stageCountFor (float steepness)
{
    return juce::jlimit (1, KelvarisLumAudioProcessor::kMaxStages, juce::roundToInt (orDefault (steepness, 0.55f) * 3.0f) + 1);
}

// Example: steepness 1 and resonance 1 give 32 × 6 = 192, and both at 0 give 1.925. The result is
// clamped to 1..240, and NaN falls back to kDefaultQ.
float qFor (float steepness, float resonance)
{
    const auto q = (28.5f * steepness + 3.5f) * (5.45f * resonance + 0.55f);
    return juce::jlimit (1.0f, 240.0f, orDefault (q, kDefaultQ));
}
} // namespace

//==============================================================================
void KelvarisLumAudioProcessor::resetFilters()
{
    filterBank.reset();
}

void KelvarisLumAudioProcessor::requestFilterReset()
{
    filterResetRequested.store (true);
}

// Advances the channel's seed by a linear congruential step. (seed >> 9) / 4194303.5 − 1 maps a
// shifted value of 0 to −1 and 8388607 to 1. The white sample drives six one-pole filters, which
// are summed with a direct term and b[6]. Because b[6] is updated after the sum, it adds the
// previous sample's white term. The total is scaled by 0.11.
float KelvarisLumAudioProcessor::nextPinkSample (int channel)
{
    auto& seed = noiseSeeds[channel];
    seed = seed * 1664525u + 1013904223u;

    const auto white = (float) ((double) (seed >> 9) / 4194303.5 - 1.0);
    auto* b = pinkState[channel];

    b[0] = 0.99886f * b[0] + 0.0555179f * white;
    b[1] = 0.99332f * b[1] + 0.0750759f * white;
    b[2] = 0.969f * b[2] + 0.153852f * white;
    b[3] = 0.8665f * b[3] + 0.3104856f * white;
    b[4] = 0.55f * b[4] + 0.5329522f * white;
    b[5] = -0.7616f * b[5] - 0.016898f * white;

    const auto pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * white;
    b[6] = 0.115926f * white;
    return pink * 0.11f;
}

// Example: note 64 with root 2 and centerTarget 1 uses base 60 and adds 64 − 62 = +2 semitones.
// With MIDI follow off, or no note seen (note below 0), only the offset parameter counts.
float KelvarisLumAudioProcessor::getGlobalSemitoneOffset() const
{
    auto semitones = valueOf (param.freqOffsetSemitones);
    const auto note = lastMidiNote.load (std::memory_order_relaxed);

    if (isOn (param.midiFollow) && note >= 0)
    {
        const auto root = juce::jlimit (0, 11, juce::roundToInt (valueOf (param.rootNote)));
        const auto base = juce::roundToInt (valueOf (param.centerTarget)) >= 1 ? 60 : 48;
        semitones += (float) (note - (root + base));
    }

    return semitones;
}

NodeFrequencyInputs KelvarisLumAudioProcessor::currentNodeFrequencyInputs (float lowestHz) const
{
    return { lowestHz, valueOf (param.freqSpread), getGlobalSemitoneOffset(), valueOf (param.stereoSpreadCents),
             getSampleRateNow() };
}

// Uses the live lowest node frequency, whereas renewCoefficients uses the lowest one from the
// block's snapshot.
float KelvarisLumAudioProcessor::getEffectiveNodeFrequency (const Node& node, int nodeIndex, bool positiveDetune) const
{
    const NodeFrequencyRule rule (currentNodeFrequencyInputs (getLowestNodeFrequency()));
    return rule (node.frequencyHz, nodeIndex, positiveDetune);
}

// Exact float comparison, so any change forces new coefficients, and an input holding NaN never
// compares equal and is recomputed every block.
bool KelvarisLumAudioProcessor::SlotCoefficientInputs::operator== (const SlotCoefficientInputs& other) const
{
    return nodeHz == other.nodeHz && q == other.q && block == other.block;
}

//==============================================================================
void KelvarisLumAudioProcessor::followMidi (const juce::MidiBuffer& midi)
{
    if (! isOn (param.midiFollow))
        return;

    // Only note-ons move lastMidiNote, so the last note-on in the buffer wins and stays in force
    // after its note-off.
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        // isNoteOn() is false for a velocity of 0, which counts as a note-off.
        if (message.isNoteOn())
            lastMidiNote.store (message.getNoteNumber(), std::memory_order_relaxed);
    }
}

void KelvarisLumAudioProcessor::prepareWorkBuffers (const juce::AudioBuffer<float>& buffer, int channels, int numSamples)
{
    // Each buffer is resized without keeping content, reusing its existing memory where possible,
    // then cleared so every block starts from silence.
    for (auto* work : { &dryBuffer, &filterInputBuffer, &wetBuffer })
    {
        work->setSize (channels, numSamples, false, false, true);
        work->clear();
    }

    for (int c = 0; c < channels; ++c)
    {
        dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);
        // The filters hear a broken sample as silence (the noise added later still plays);
        // the dry part plays it as it came, limited like every output sample.
        KelvarisLum::Dsp::copyWithBrokenSamplesSilenced (buffer.getReadPointer (c),
                                                         filterInputBuffer.getWritePointer (c), numSamples);
    }
}

void KelvarisLumAudioProcessor::addPinkNoise (int channels, int numSamples)
{
    const auto amount = valueOf (param.noise);

    // Written as not-greater-than so that a NaN amount also adds nothing.
    if (! (amount > 0.0001f))
        return;

    // The level in dB is 42 × amount − 48, so amount 1 gives −6 dB (about 0.50) and 0.5 gives −27
    // dB (about 0.045).
    const auto level = std::pow (10.0f, 0.05f * (42.0f * amount - 48.0f));

    for (int c = 0; c < channels; ++c)
    {
        auto* samples = filterInputBuffer.getWritePointer (c);

        for (int j = 0; j < numSamples; ++j)
            samples[j] += nextPinkSample (c) * level;
    }
}

void KelvarisLumAudioProcessor::finishUnfilteredBlock (const juce::AudioBuffer<float>& buffer, int channels,
                                                       int numSamples, bool analyse, bool hold)
{
    accumulateOutputMatch (dryBuffer, nullptr, 0.0f, channels, numSamples);

    if (analyse)
        captureSpectrum (outputAnalyzer, buffer, hold);
}

void KelvarisLumAudioProcessor::renewCoefficients (const NodeArray& snapshot, float q)
{
    // Read once for the whole block, the lowest node from the block's own snapshot.
    const auto inputs = currentNodeFrequencyInputs (lowestActiveFrequency (snapshot));
    std::optional<NodeFrequencyRule> rule;

    for (int slot = 0; slot < kMaxNodes; ++slot)
    {
        const auto& node = snapshot[(size_t) slot];

        if (! node.active)
            continue;

        // The same inputs give the same coefficients: only a change is worked out again.
        const SlotCoefficientInputs slotInputs { inputs, node.frequencyHz, q };
        auto& known = coefficientInputs[(size_t) slot];

        if (known == slotInputs)
            continue;

        // Built at most once per block, and only when some slot needs new coefficients.
        if (! rule)
            rule.emplace (inputs);

        const auto centreHz = rule->spreadAndTransposed (node.frequencyHz);

        // Both sides are computed even for a mono block.
        for (int side = 0; side < kMaxChannels; ++side)
        {
            const auto f = rule->detuned (centreHz, slot, side == 1);
            filterBank.setCoefficients (slot, side, KelvarisLum::Dsp::makeBandPass (inputs.sampleRate, f, q));
        }

        // The inputs are recorded per slot, not per side, so both sides must already be current;
        // otherwise a later stereo block with equal inputs would skip side 1.
        known = slotInputs;
    }
}

void KelvarisLumAudioProcessor::runFilterBank (const NodeArray& snapshot, int stageCount, float stageGain,
                                               int channels, int numSamples)
{
    if (channels < 1)
        return;

    auto& block = filterBankBlock;
    block.stageCount = stageCount;
    block.stageGain = stageGain;

    for (size_t slot = 0; slot < (size_t) kMaxNodes; ++slot)
    {
        const auto& node = snapshot[slot];
        block.active[slot] = node.active;

        // The gain is converted only when the slot's dB differs from the cached dB; NaN never
        // compares equal, so a NaN gain is converted every block.
        if (node.active && ! (node.gainDb == filterBankGainDb[slot]))
        {
            block.gain[slot] = juce::Decibels::decibelsToGain (node.gainDb);
            filterBankGainDb[slot] = node.gainDb;
        }
    }

    // In a mono block the second entry repeats channel 0, so both pointers are valid, and the
    // channel count is passed alongside them.
    const float* input[kMaxChannels] { filterInputBuffer.getReadPointer (0),
                                       filterInputBuffer.getReadPointer (channels > 1 ? 1 : 0) };
    float* wet[kMaxChannels] { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (channels > 1 ? 1 : 0) };
    filterBank.process (block, input, wet, channels, numSamples);
}

//==============================================================================
void KelvarisLumAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    // Taken before any filtering, so the whole block runs on the reset state.
    if (filterResetRequested.exchange (false))
        resetFilters();

    const auto numSamples = buffer.getNumSamples();
    const auto bufferChannels = buffer.getNumChannels();
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    // A host may hand over fewer channels than the buses announce.
    const auto channels = std::min ({ outs, kMaxChannels, bufferChannels });

    for (int c = ins; c < std::min (outs, bufferChannels); ++c)
        buffer.clear (c, 0, numSamples);

    followMidi (midi);
    prepareWorkBuffers (buffer, channels, numSamples);

    if (matchRequested.exchange (false))
        startOutputMatch();

    addPinkNoise (channels, numSamples);

    const auto analyse = analysisEnabled.load();
    const auto hold = isOn (param.holdSpectrum);

    if (analyse)
    {
        updateHoldState (hold);
        // Taken from the dry copy, which the pink noise never enters.
        captureSpectrum (inputAnalyzer, dryBuffer, hold);
    }

    // Bypass hands back the host buffer unfiltered, and the noise is not heard, because it went
    // only into the filter input.
    if (isOn (param.bypass))
    {
        finishUnfilteredBlock (buffer, channels, numSamples, analyse, hold);
        return;
    }

    const auto snapshot = copyNodes();
    int active = 0;

    for (const auto& node : snapshot)
        active += node.active ? 1 : 0;

    if (active == 0)
    {
        finishUnfilteredBlock (buffer, channels, numSamples, analyse, hold);
        return;
    }

    const auto steepness = valueOf (param.steepness);
    const auto stageCount = stageCountFor (steepness);
    const auto q = qFor (steepness, valueOf (param.resonance));
    // Adds 3 dB per stage beyond the first, so 3 stages give 6 dB, a gain of about 2.
    const auto stageGain = juce::Decibels::decibelsToGain (3.0f * (float) (stageCount - 1));

    renewCoefficients (snapshot, q);
    runFilterBank (snapshot, stageCount, stageGain, channels, numSamples);

    // Scales the wet sum by 1/√active, so four active nodes give 0.5.
    const auto norm = 1.0f / std::sqrt ((float) std::max (active, 1));
    const auto outputGain = juce::Decibels::decibelsToGain (valueOf (param.globalGainDb));
    // A NaN mix counts as fully wet before the clamp to 0..1.
    const auto m = juce::jlimit (0.0f, 1.0f, orDefault (valueOf (param.mix), 1.0f));

    accumulateOutputMatch (dryBuffer, &wetBuffer, norm, channels, numSamples);

    for (int c = 0; c < channels; ++c)
    {
        const auto* wet = wetBuffer.getReadPointer (c);
        const auto* dry = dryBuffer.getReadPointer (c);
        auto* out = buffer.getWritePointer (c);

        for (int j = 0; j < numSamples; ++j)
        {
            // m = 0 gives the dry sample alone, and m = 1 gives the wet sample with norm and the
            // output gain.
            const auto mixed = ((wet[j] * norm) * outputGain) * m + dry[j] * (1.0f - m);
            // The limit lets nothing but a finite sample through.
            out[j] = std::isnan (mixed) ? 0.0f : juce::jlimit (-0.98f, 0.98f, mixed);
        }
    }

    if (analyse)
        captureSpectrum (outputAnalyzer, buffer, hold);
}
