#pragma once

#include <cmath>

namespace KelvarisLum::Dsp
{
/** 100 dB above full scale: no signal reaches it, while a broken plug-in upstream can send
    anything. Full scale through the steepest, most resonant node at +24 dB peaks at +35 dB
    (4/pi for a square wave at the node, +9 dB stage gain, +24 dB node gain), and a float
    signal path carries a hot mix some tens of dB over full scale. */
constexpr float kBrokenSampleLevel = 1.0e5f;

/** A sample at or past the broken level, or no number at all. */
inline bool isBrokenSample (float sample) noexcept
{
    return ! (std::abs (sample) < kBrokenSampleLevel);
}

/** Copies the samples with every broken one replaced by 0. A resonant band-pass cannot tell
    one broken sample from the loudest real signal by what it gives out (a sample of 1e5
    through a low, narrow node gives out what a full-scale tone at the node does), and would
    ring with it at the output limit for seconds; taken as silence, it leaves the filters
    where they were. */
void copyWithBrokenSamplesSilenced (const float* source, float* destination, int numSamples) noexcept;
} // namespace KelvarisLum::Dsp
