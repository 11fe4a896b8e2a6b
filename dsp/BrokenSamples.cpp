#include "BrokenSamples.h"

namespace KelvarisLum::Dsp
{
void copyWithBrokenSamplesSilenced (const float* source, float* destination, int numSamples) noexcept
{
    // Branch-free, so that the compiler runs it a vector at a time.
    for (int j = 0; j < numSamples; ++j)
        destination[j] = isBrokenSample (source[j]) ? 0.0f : source[j];
}
} // namespace KelvarisLum::Dsp
