#include "NodeFrequencyRule.h"

#include "PluginProcessor.h"

#include <cmath>

NodeFrequencyRule::NodeFrequencyRule (const NodeFrequencyInputs& inputs)
    : lowestHz (inputs.lowestHz),
      stereoSpreadCents (inputs.stereoSpreadCents),
      sampleRate (inputs.sampleRate)
{
    // NaN falls back to no spread, so that nothing unplayable reaches the filters.
    const auto factor = 1.0f + 0.75f * inputs.freqSpread;
    spread = juce::jlimit (0.25f, 2.5f, std::isnan (factor) ? 1.0f : factor);
    transposition = std::pow (2.0f, inputs.semitones / 12.0f);
}

float NodeFrequencyRule::spreadAndTransposed (float nodeHz) const
{
    auto f = nodeHz;
    // Without any active node, the node is its own reference and stays.
    const auto reference = lowestHz > 0.0f ? lowestHz : f;

    if (reference > 0.0f && f > 0.0f)
        f = std::pow (2.0f, spread * std::log2 (f / reference)) * reference;

    return f * transposition;
}

float NodeFrequencyRule::detuned (float spreadAndTransposedHz, int nodeIndex, bool positiveDetune) const
{
    const auto weight = 0.65f * (float) ((nodeIndex % 7) + 1) / 7.0f + 0.35f;
    auto cents = stereoSpreadCents * weight;

    if (! positiveDetune)
        cents = -cents;

    return KelvarisLumAudioProcessor::clampNodeFrequency (spreadAndTransposedHz * std::pow (2.0f, cents / 1200.0f),
                                                          sampleRate);
}
