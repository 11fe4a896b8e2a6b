#pragma once

namespace KelvarisLum::Dsp
{
/** A second-order band-pass with unity gain at its centre, normalised to a0 = 1. Its other
    feed-forward terms follow from b0: b1 = 0 and b2 = -b0. */
struct BandPassCoefficients
{
    float b0;
    float a1;
    float a2;
};

/** The band-pass for a centre frequency and Q, with the same single-precision operations in
    the same order as the framework's IIR band-pass design, so that both give the same bits. */
BandPassCoefficients makeBandPass (double sampleRate, float frequency, float q) noexcept;
} // namespace KelvarisLum::Dsp
