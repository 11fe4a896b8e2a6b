#include "BandPass.h"

#include <cmath>

namespace KelvarisLum::Dsp
{
BandPassCoefficients makeBandPass (double sampleRate, float frequency, float q) noexcept
{
    constexpr float pi = 3.14159265358979323846f;

    const auto n = 1.0f / std::tan (pi * frequency / static_cast<float> (sampleRate));
    const auto nSquared = n * n;
    const auto invQ = 1.0f / q;
    const auto c1 = 1.0f / (1.0f + invQ * n + nSquared);

    return { c1 * n * invQ, c1 * 2.0f * (1.0f - nSquared), c1 * (1.0f - invQ * n + nSquared) };
}
} // namespace KelvarisLum::Dsp
