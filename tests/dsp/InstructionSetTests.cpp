/*
 * Checks which instruction set a bank runs on: AVX2 where the CPU has it and SSE2 otherwise, both
 * on a new bank and after prepare(). Passing a set to prepare pins the bank to it until a prepare
 * without one chooses again.
 */
#include <gtest/gtest.h>

#include "dsp/ResonatorBank.h"
#include "support/InstructionSets.h"

namespace
{
using namespace KelvarisLum::Dsp;

TEST (InstructionSetChoice, TheWidestSetThisCpuRunsIsChosen)
{
    const auto expected = isSupported (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::sse2;

    ResonatorBank bank;
    EXPECT_EQ (bank.getInstructionSet(), expected) << "a new bank is ready to run";
    bank.prepare();
    EXPECT_EQ (bank.getInstructionSet(), expected);
}

TEST (InstructionSetChoice, PrepareCanHoldTheBankToTheBaseline)
{
    ResonatorBank bank;
    bank.prepare (InstructionSet::sse2);
    EXPECT_EQ (bank.getInstructionSet(), InstructionSet::sse2);
    bank.prepare();
    // A bare prepare drops the earlier SSE2 pin and takes the widest supported set up to AVX2.
    EXPECT_EQ (bank.getInstructionSet(), bestSupportedUpTo (InstructionSet::avx2)) << "each prepare chooses anew";
}
} // namespace
