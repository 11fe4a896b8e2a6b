// The resonator kernel for every x86-64 CPU. Compiled with -msse2 only.
#include <immintrin.h>

#include "ResonatorLanes.h"

namespace KelvarisLum::Dsp::sse2
{
namespace
{
#include "Sse2Batch.inl"
#include "ResonatorKernel.inl"
} // namespace

void runResonatorLanes (const ResonatorLanes& lanes)
{
    runLanes (lanes);
}
} // namespace KelvarisLum::Dsp::sse2
