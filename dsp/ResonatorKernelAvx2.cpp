// The resonator kernel for CPUs with AVX2, compiled with -mavx2 (and without FMA, which would
// change the rounding). Runs only once the CPU check has chosen it: nothing in this unit may
// be reachable from elsewhere, so it includes no header with inline functions of its own.
#include <immintrin.h>

#include "ResonatorLanes.h"

namespace KelvarisLum::Dsp::avx2
{
namespace
{
#include "Avx2Batch.inl"
#include "ResonatorKernel.inl"
} // namespace

void runResonatorLanes (const ResonatorLanes& lanes)
{
    runLanes (lanes);
}
} // namespace KelvarisLum::Dsp::avx2
