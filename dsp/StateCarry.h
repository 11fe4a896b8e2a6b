#pragma once

#include <optional>

#include "BandPass.h"

namespace KelvarisLum::Dsp
{
/** How a stage's states move to new coefficients so that what the stage holds rings on
    unchanged: through the coordinates in which the stage is a damped rotation, the first of
    them its output. In those coordinates a jump of frequency or Q changes only the speed of
    the rotation and its damping, never the amplitude; left in the band-pass's own states,
    a jump would scale what a stage holds by the ratio of the integrators' gains, up to about
    tan (pi f / fs) at the top of the band. */
struct StateCarry
{
    double m11, m12, m21, m22;

    void apply (float& bp, float& lp) const noexcept
    {
        const auto b = (double) bp, l = (double) lp;
        bp = (float) (m11 * b + m12 * l);
        lp = (float) (m21 * b + m22 * l);
    }
};

/** The carry from `from` to `to`, or nothing when either is no resonance: coefficients that
    are not finite or whose poles are not a complex pair. */
std::optional<StateCarry> stateCarry (const BandPassCoefficients& from, const BandPassCoefficients& to) noexcept;
} // namespace KelvarisLum::Dsp
