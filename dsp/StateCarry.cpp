#include "StateCarry.h"

#include <cmath>

namespace KelvarisLum::Dsp
{
namespace
{
/** The rows of T, with T x the rotation coordinates of the states x = (bp, lp): T A T^-1 is r
    times a rotation by the pole angle, and the first row is the output's share of the
    states. */
struct Rotation
{
    double t11, t12, t21, t22;
};

std::optional<Rotation> rotationOf (const BandPassCoefficients& c)
{
    // The stage as the lanes run it (see BandPassCoefficients): x' = A x + B w, output C x + D w.
    const double sign = c.mirrored ? -1.0 : 1.0;
    const double e = c.bpToBp, f = c.lpToBp, g = c.g;
    const double a11 = sign * (1.0 - e), a12 = -sign * f;
    const double a21 = sign * g * (2.0 - e), a22 = sign * (1.0 - g * f);
    // The output in the cascade's own units: the doubled output s scaled back.
    const double c1 = 0.5 * (double) c.outputGain * sign * (2.0 - e), c2 = -0.5 * (double) c.outputGain * sign * f;

    const double rCos = 0.5 * (a11 + a22);
    const double rSinSquared = (a11 * a22 - a12 * a21) - rCos * rCos;

    if (! (rSinSquared > 0.0) || ! std::isfinite (rSinSquared) || ! std::isfinite (c1) || ! std::isfinite (c2))
        return std::nullopt;

    const double rSin = std::sqrt (rSinSquared);
    // From T A = r R T: the second row is (r cos C - C A) / (r sin).
    return Rotation { c1, c2, (rCos * c1 - (c1 * a11 + c2 * a21)) / rSin, (rCos * c2 - (c1 * a12 + c2 * a22)) / rSin };
}
} // namespace

std::optional<StateCarry> stateCarry (const BandPassCoefficients& from, const BandPassCoefficients& to) noexcept
{
    const auto before = rotationOf (from);
    const auto after = rotationOf (to);

    if (! before || ! after)
        return std::nullopt;

    const auto& t = *after;
    const double det = t.t11 * t.t22 - t.t12 * t.t21;

    if (! (std::abs (det) > 0.0) || ! std::isfinite (det))
        return std::nullopt;

    // T_after^-1 T_before
    const auto& s = *before;
    const double i11 = t.t22 / det, i12 = -t.t12 / det, i21 = -t.t21 / det, i22 = t.t11 / det;
    return StateCarry { i11 * s.t11 + i12 * s.t21, i11 * s.t12 + i12 * s.t22, i21 * s.t11 + i22 * s.t21,
                        i21 * s.t12 + i22 * s.t22 };
}
} // namespace KelvarisLum::Dsp
