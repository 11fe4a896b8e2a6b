#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

/** A plain, independent model of the effect's audio path, written straight from the formulas:
    its own band-pass in double precision, its own node frequency rule, normalisation, mix and
    limit. The tests hold the processor against it. */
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

constexpr double pi = 3.14159265358979323846;

/** One stage in double precision, written from the band-pass's transfer function,
    H(z) = b0 (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2) with g = tan (pi f / fs), k = 1 / Q,
    b0 = g k / (1 + g k + g²), a1 = 2 (g² - 1) / (1 + g k + g²), a2 = (1 - g k + g²) / (1 + g k + g²),
    as a damped rotation: z' = r R(θ) z + B x, y = z1 + b0 x, with r e^±iθ its poles and B
    what gives its impulse response. New coefficients keep z, so what a stage holds rings on
    at the new frequency and damping with the amplitude it had. */
struct BandPassStage
{
    double g = 0.0, k = 1.0;
    double rCos = 0.0, rSin = 0.0, b1 = 0.0, b2 = 0.0, d = 0.0;
    double z1 = 0.0, z2 = 0.0;

    void set (double sampleRate, float hz, float q)
    {
        g = std::tan (pi * (double) hz / sampleRate);
        k = 1.0 / (double) q;
        const double denominator = 1.0 + g * k + g * g;
        const double a1 = 2.0 * (g * g - 1.0) / denominator;
        const double a2 = (1.0 - g * k + g * g) / denominator;
        d = g * k / denominator;
        // r² = a2 and r cos θ = -a1 / 2, so r² sin² θ = g² (4 - k²) / denominator².
        rCos = (1.0 - g * g) / denominator;
        rSin = g * std::sqrt (4.0 - k * k) / denominator;
        // h[1] = z1's share of B, h[2] = the first row of r R(θ) B.
        b1 = -a1 * d;
        b2 = (rCos * b1 - d * (a1 * a1 - a2 - 1.0)) / rSin;
    }

    double run (double x)
    {
        const double y = z1 + d * x;
        const double next1 = rCos * z1 - rSin * z2 + b1 * x;
        z2 = rSin * z1 + rCos * z2 + b2 * x;
        z1 = next1;
        return y;
    }

    void reset() { z1 = z2 = 0.0; }
};

/** The same band-pass as a direct form in double precision, from the framework's design:
    n = 1 / tan (pi f / fs), b0 = n / Q / (1 + n / Q + n²), b1 = 0, b2 = -b0. For fixed
    coefficients it gives the stage above within double rounding. */
struct DirectFormBandPass
{
    double b0 = 0.0, a1 = 0.0, a2 = 0.0;
    double s0 = 0.0, s1 = 0.0;

    void set (double sampleRate, float hz, float q)
    {
        const double n = 1.0 / std::tan (pi * (double) hz / sampleRate);
        const double c1 = 1.0 / (1.0 + n / (double) q + n * n);
        b0 = c1 * n / (double) q;
        a1 = 2.0 * c1 * (1.0 - n * n);
        a2 = c1 * (1.0 - n / (double) q + n * n);
    }

    double run (double x)
    {
        const double y = b0 * x + s0;
        s0 = s1 - a1 * y;
        s1 = -b0 * x - a2 * y;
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
                    bank[node.slot][side][stage].set (settings.sampleRate, hz, q);
            }

        std::vector<std::vector<double>> wet ((size_t) channels, std::vector<double> ((size_t) numSamples, 0.0));

        for (const auto& node : ordered)
        {
            const float gain = dbToGain (node.gainDb);

            for (int c = 0; c < channels; ++c)
                for (int j = 0; j < numSamples; ++j)
                {
                    double y = buffer.getSample (c, j);

                    for (int stage = 0; stage < stages; ++stage)
                        y = bank[node.slot][c][stage].run (y);

                    wet[(size_t) c][(size_t) j] += (double) stageGain * ((double) gain * y);
                }
        }

        const float norm = normalisationFor ((int) nodes.size());

        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < numSamples; ++j)
                buffer.setSample (c, j, mixAndLimit ((float) wet[(size_t) c][(size_t) j], buffer.getSample (c, j), norm,
                                                     settings.globalGainDb, settings.mix));
    }

private:
    // Coefficients are set before every use, so only the states need a defined start.
    BandPassStage bank[32][2][4] {};
};
} // namespace KelvarisLumReference
