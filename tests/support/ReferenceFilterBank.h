#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

/** A plain, independent model of the effect's audio path, written straight from the formulas:
    its own band-pass coefficients, its own transposed direct form II biquad, its own node
    frequency rule, normalisation, mix and limit. The tests hold the processor against it. */
namespace KelvarisLumReference
{
struct Settings
{
    double sampleRate = 48000.0;
    float steepness = 0.55f;
    float resonance = 0.55f;
    float freqSpread = 0.0f;
    float stereoSpreadCents = 0.0f;
    float freqOffsetSemitones = 0.0f;
    float globalGainDb = 0.0f;
    float mix = 1.0f;
    int midiShiftSemitones = 0;
};

struct NodeSpec
{
    int slot;
    float hz;
    float gainDb;
};

struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    float run (float x)
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

inline float dbToGain (float db)
{
    return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

inline int stageCountFor (float steepness)
{
    // Nearest integer, halves to even (the default floating-point rounding mode).
    const int rounded = (int) std::nearbyint (steepness * 3.0f);
    return std::clamp (rounded + 1, 1, 4);
}

inline float qFor (float steepness, float resonance)
{
    return std::clamp ((28.5f * steepness + 3.5f) * (5.45f * resonance + 0.55f), 1.0f, 240.0f);
}

inline float normalisationFor (int activeNodes)
{
    return 1.0f / std::sqrt ((float) std::max (activeNodes, 1));
}

/** One output sample from the wet sum and the dry input: normalised, gained, mixed, limited. */
inline float mixAndLimit (float wet, float dry, float norm, float globalGainDb, float mix)
{
    const float m = std::clamp (mix, 0.0f, 1.0f);
    return std::clamp (((wet * norm) * dbToGain (globalGainDb)) * m + dry * (1.0f - m), -0.98f, 0.98f);
}

inline float clampHz (float hz, double sampleRate)
{
    if (hz < 18.0f)
        return 18.0f;

    return std::min (hz, std::min ((float) (0.46 * sampleRate), 22000.0f));
}

inline void setBandPass (Biquad& biquad, double sampleRate, float hz, float q)
{
    const float pi = 3.14159265358979f;
    const float n = 1.0f / std::tan (pi * hz / (float) sampleRate);
    const float c1 = 1.0f / (1.0f + n / q + n * n);
    biquad.b0 = c1 * n / q;
    biquad.b1 = 0.0f;
    biquad.b2 = -biquad.b0;
    biquad.a1 = 2.0f * c1 * (1.0f - n * n);
    biquad.a2 = c1 * (1.0f - n / q + n * n);
}

class FilterBank
{
public:
    FilterBank (Settings s, std::vector<NodeSpec> n) : settings (s), nodes (std::move (n)) {}

    Settings settings;
    std::vector<NodeSpec> nodes;

    float lowestHz() const
    {
        float lowest = nodes.empty() ? 0.0f : nodes.front().hz;

        for (const auto& node : nodes)
            lowest = std::min (lowest, node.hz);

        return lowest;
    }

    float soundingHz (const NodeSpec& node, bool positiveSide) const
    {
        float f = node.hz;
        const float reference = lowestHz();
        const float spread = std::clamp (1.0f + 0.75f * settings.freqSpread, 0.25f, 2.5f);
        f = std::pow (2.0f, spread * std::log2 (f / reference)) * reference;

        const float semitones = settings.freqOffsetSemitones + (float) settings.midiShiftSemitones;
        f *= std::pow (2.0f, semitones / 12.0f);

        const float weight = 0.65f * (float) ((node.slot % 7) + 1) / 7.0f + 0.35f;
        const float cents = settings.stereoSpreadCents * weight * (positiveSide ? 1.0f : -1.0f);
        f *= std::pow (2.0f, cents / 1200.0f);
        return clampHz (f, settings.sampleRate);
    }

    /** Filters one block in place, as the effect does with the given settings and nodes. */
    void processBlock (juce::AudioBuffer<float>& buffer)
    {
        const int channels = std::min (buffer.getNumChannels(), 2);
        const int numSamples = buffer.getNumSamples();
        const int stages = stageCountFor (settings.steepness);
        const float q = qFor (settings.steepness, settings.resonance);
        const float stageGain = dbToGain (3.0f * (float) (stages - 1));

        std::vector<NodeSpec> ordered (nodes);
        std::sort (ordered.begin(), ordered.end(), [] (const NodeSpec& a, const NodeSpec& b) { return a.slot < b.slot; });

        for (const auto& node : ordered)
            for (int side = 0; side < 2; ++side)
            {
                const float hz = soundingHz (node, side == 1);

                for (int stage = 0; stage < stages; ++stage)
                    setBandPass (bank[node.slot][side][stage], settings.sampleRate, hz, q);
            }

        std::vector<std::vector<float>> wet ((size_t) channels, std::vector<float> ((size_t) numSamples, 0.0f));

        for (const auto& node : ordered)
        {
            const float gain = dbToGain (node.gainDb);

            for (int c = 0; c < channels; ++c)
                for (int j = 0; j < numSamples; ++j)
                {
                    float y = buffer.getSample (c, j);

                    for (int stage = 0; stage < stages; ++stage)
                        y = bank[node.slot][c][stage].run (y);

                    wet[(size_t) c][(size_t) j] += stageGain * (gain * y);
                }
        }

        const float norm = normalisationFor ((int) nodes.size());

        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < numSamples; ++j)
                buffer.setSample (c, j, mixAndLimit (wet[(size_t) c][(size_t) j], buffer.getSample (c, j), norm,
                                                     settings.globalGainDb, settings.mix));
    }

private:
    // Coefficients are set before every use, so only the states need a defined start.
    Biquad bank[32][2][4] {};
};
} // namespace KelvarisLumReference
