#pragma once

namespace KelvarisLum::Dsp
{
/** One stage of a node: the bilinear band-pass with unity gain at its centre,
        H(z) = k g (1 - z^-2) / ((1 + g k + g²) + 2 (g² - 1) z^-1 + (1 - g k + g²) z^-2),
    g = tan (pi f / fs), k = 1 / Q, run as a state-variable filter with trapezoidal
    integrators. Its two states are the integrators' memories, `bp` and `lp`, so new
    coefficients find states that mean the same to them: a jump in frequency or Q keeps the
    energy the stage holds instead of turning its states into an impulse. k is applied at the
    input, not the output, so the states hold the output's level and a lower Q does not
    amplify what the stage holds.

    Per sample, with w twice the stage's input (`firstInputToBp` in place of `inputToBp` for
    the first stage of a cascade):
        b, l = bp, lp                  (negated when `mirrored`)
        t    = inputToBp × w - lpToBp × l - bpToBp × b
        bp'  = b + t
        s    = b + bp'                 (twice the stage's output: the next stage's w)
        lp'  = l + 2 g × b + g × t     (l + g × s)
    and the cascade plays outputGain × s / 2 of its last stage.

    Up to a quarter of the sample rate these are the filter's own equations, with feed =
    2 g / (1 + g (g + k)): t = feed × (k w / 2 - l - (g + k) b) is bp's change over the sample,
    small beside bp, and no pole is formed from a coefficient near 1 or 2. Above it, the stage
    runs the same filter for the mirror frequency fs/2 - f with both states negated every
    sample (H (z) is the mirror's band-pass at -z), which keeps that precision where the
    states nearly reverse every sample; with the cascade's input scaled by tan (pi f / fs) and
    its output by the inverse, the states of a mirrored stage are exactly the filter's own with
    bp and lp swapped. */
struct BandPassCoefficients
{
    float inputToBp;      // feed k / 2
    float firstInputToBp; // feed k / 2, times tan (pi f / fs) when mirrored
    float lpToBp;         // feed
    float bpToBp;         // feed (g + k)
    float g;              // tan (pi f / fs), or the mirror frequency's: its inverse
    float outputGain;     // 1, or the inverse of tan (pi f / fs) when mirrored
    bool mirrored;        // above a quarter of the sample rate
};

/** The band-pass for a centre frequency and Q: worked out in double precision and rounded
    once per coefficient. The sample rate is taken as a float, as the framework's band-pass
    design takes it. */
BandPassCoefficients makeBandPass (double sampleRate, float frequency, float q) noexcept;
} // namespace KelvarisLum::Dsp
