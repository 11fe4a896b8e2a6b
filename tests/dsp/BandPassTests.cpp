#include <gtest/gtest.h>

#include <complex>

#include <juce_dsp/juce_dsp.h>

#include "dsp/BandPass.h"
#include "support/Figures.h"

namespace
{
using KelvarisLum::Dsp::BandPassCoefficients;
using KelvarisLum::Dsp::makeBandPass;
using Complex = std::complex<double>;

constexpr double pi = 3.14159265358979323846;

/** The response at `omega` (radians per sample) of one stage as the lanes run it, worked out
    in double precision from its float coefficients, from its doubled input w to its doubled
    output s. As a state-space system over (bp, lp), with σ = -1 when mirrored, E = bpToBp,
    F = lpToBp and H the stage's input coefficient:
        bp' = σ (1 - E) bp - σ F lp + H w
        lp' = σ g (2 - E) bp + σ (1 - g F) lp + g H w
        s   = σ (2 - E) bp - σ F lp + H w */
Complex stageResponse (const BandPassCoefficients& c, float h, double omega)
{
    const double sign = c.mirrored ? -1.0 : 1.0;
    const double e = c.bpToBp, f = c.lpToBp, g = c.g;
    const double a11 = sign * (1.0 - e), a12 = -sign * f;
    const double a21 = sign * g * (2.0 - e), a22 = sign * (1.0 - g * f);
    const double b1 = h, b2 = g * b1;
    const double c1 = sign * (2.0 - e), c2 = -sign * f, d = b1;

    const auto z = std::polar (1.0, omega);
    // (zI - A)^-1 B by Cramer's rule.
    const auto m11 = z - a11, m22 = z - a22;
    const auto det = m11 * m22 - a12 * a21;
    const auto x1 = (b1 * m22 + a12 * b2) / det;
    const auto x2 = (m11 * b2 + a21 * b1) / det;
    return c1 * x1 + c2 * x2 + d;
}

/** The response of the framework's band-pass design, H(z) = b0 (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2). */
template <typename Float>
Complex directFormResponse (Float b0, Float a1, Float a2, double omega)
{
    const auto zInverse = std::polar (1.0, -omega);
    return (double) b0 * (1.0 - zInverse * zInverse) / (1.0 + (double) a1 * zInverse + (double) a2 * zInverse * zInverse);
}

Complex exactResponse (double sampleRate, float hz, float q, double omega)
{
    const double n = 1.0 / std::tan (pi * (double) hz / sampleRate);
    const double c1 = 1.0 / (1.0 + n / q + n * n);
    return directFormResponse (c1 * n / q, 2.0 * c1 * (1.0 - n * n), c1 * (1.0 - n / q + n * n), omega);
}

// The lanes' stage is the framework's bilinear band-pass: for every rate, every frequency the
// node clamp lets through and every Q, its response at the centre, at the band edges and an
// octave either side stays within float rounding of the exact design, unity at the centre,
// and nearer to it than the framework's own float coefficients come.
TEST (BandPass, TheStateVariableStageHasTheFrameworksResponse)
{
    double largest = 0.0, largestOfTheFrameworksFloats = 0.0;

    for (double sampleRate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        const auto top = std::min ((float) (0.46 * sampleRate), 22000.0f);

        for (float hz = 18.0f; hz <= top; hz = hz * 1.013f > top && hz < top ? top : hz * 1.013f)
        {
            for (float q : { 1.0f, 1.925f, 17.6f, 68.02f, 192.0f, 240.0f })
            {
                const auto ours = makeBandPass (sampleRate, hz, q);
                const auto framework = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (sampleRate, hz, q);
                const auto centre = 2.0 * pi * (double) hz / sampleRate;

                for (double omega : { centre, centre * (1.0 - 0.5 / q), centre * (1.0 + 0.5 / q), 0.5 * centre, 2.0 * centre })
                {
                    if (omega >= pi)
                        continue;

                    // A cascade's first stage, with the cascade's output gain, and any later stage.
                    const auto exact = exactResponse (sampleRate, hz, q, omega);
                    const auto difference
                        = std::max (std::abs ((double) ours.outputGain * stageResponse (ours, ours.firstInputToBp, omega) - exact),
                                    std::abs (stageResponse (ours, ours.inputToBp, omega) - exact));
                    ASSERT_LE (difference, 1.0e-4) << sampleRate << " Hz rate, " << hz << " Hz, Q " << q << ", omega " << omega;

                    largest = std::max (largest, difference);
                    largestOfTheFrameworksFloats = std::max (
                        largestOfTheFrameworksFloats, std::abs (directFormResponse (framework[0], framework[4], framework[5], omega) - exact));
                }

                ASSERT_NEAR (std::abs (exactResponse (sampleRate, hz, q, centre)), 1.0, 1.0e-9);
            }

            if (hz >= top)
                break;
        }
    }

    EXPECT_LT (largest, largestOfTheFrameworksFloats);
    RecordProperty ("largest_difference", KelvarisLumTesting::figure (largest));
    RecordProperty ("largest_difference_of_the_frameworks_floats", KelvarisLumTesting::figure (largestOfTheFrameworksFloats));
}
} // namespace
