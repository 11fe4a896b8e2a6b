/*
 * Works out one band-pass stage's coefficients in double precision from the equations in
 * BandPass.h. Above a quarter of the sample rate it switches to the mirror frequency, then rounds
 * each coefficient to float once.
 */
#include "BandPass.h"

#include <cmath>

namespace KelvarisLum::Dsp
{
BandPassCoefficients makeBandPass (double sampleRate, float frequency, float q) noexcept
{
    constexpr double pi = 3.14159265358979323846;

    const auto rate = (double) static_cast<float> (sampleRate);
    const auto tangent = std::tan (pi * (double) frequency / rate);
    // At 48 kHz, 15 kHz gives a tangent near 1.50, so the stage is mirrored with g near 0.67.
    const auto mirrored = tangent > 1.0;
    // tan (pi (fs/2 - f) / fs) = 1 / tan (pi f / fs)
    const auto g = mirrored ? 1.0 / tangent : tangent;
    const auto k = 1.0 / (double) q;
    const auto feed = 2.0 * g / (1.0 + g * (g + k));

    BandPassCoefficients c;
    c.inputToBp = (float) (0.5 * feed * k);
    c.firstInputToBp = (float) (mirrored ? 0.5 * feed * k * tangent : 0.5 * feed * k);
    c.lpToBp = (float) feed;
    c.bpToBp = (float) (feed * (g + k));
    c.g = (float) g;
    c.outputGain = (float) (mirrored ? g : 1.0);
    c.mirrored = mirrored;
    return c;
}
} // namespace KelvarisLum::Dsp
