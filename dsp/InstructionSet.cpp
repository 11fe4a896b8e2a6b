#include "InstructionSet.h"

namespace KelvarisLum::Dsp
{
bool isSupported (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::sse2:
            return true; // part of x86-64 itself

        case InstructionSet::avx2:
            // GCC's check also asks whether the operating system saves the YMM registers.
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2");
    }

    return false;
}

InstructionSet bestSupportedUpTo (InstructionSet highest) noexcept
{
    if (highest == InstructionSet::avx2 && isSupported (InstructionSet::avx2))
        return InstructionSet::avx2;

    return InstructionSet::sse2;
}

const char* nameOf (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::sse2: return "SSE2";
        case InstructionSet::avx2: return "AVX2";
    }

    return "";
}
} // namespace KelvarisLum::Dsp
