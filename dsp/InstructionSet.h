#pragma once

namespace KelvarisLum::Dsp
{
/** The instruction sets the resonator bank has a kernel for, from the baseline of every
    x86-64 CPU upwards. */
enum class InstructionSet
{
    sse2,
    avx2
};

/** True when this CPU (and its operating system, for the wider registers) runs the set. */
bool isSupported (InstructionSet set) noexcept;

/** The widest set this CPU runs that is not above `highest`. */
InstructionSet bestSupportedUpTo (InstructionSet highest) noexcept;

const char* nameOf (InstructionSet set) noexcept;
} // namespace KelvarisLum::Dsp
