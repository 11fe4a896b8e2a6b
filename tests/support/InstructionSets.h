#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "dsp/InstructionSet.h"

namespace KelvarisLum::Dsp
{
inline void PrintTo (InstructionSet set, std::ostream* os)
{
    *os << nameOf (set);
}
} // namespace KelvarisLum::Dsp

namespace KelvarisLumTesting
{
using KelvarisLum::Dsp::InstructionSet;

/** Every set the bank has a kernel for; a test on a set this CPU lacks skips. */
inline const InstructionSet allInstructionSets[] { InstructionSet::sse2, InstructionSet::avx2 };

/** A table of cases run on every instruction set: Combine (ValuesIn (cases),
    ValuesIn (allInstructionSets)). A row on a set this CPU lacks skips. */
template <typename Row>
class OnEveryInstructionSet : public ::testing::TestWithParam<std::tuple<Row, InstructionSet>>
{
protected:
    void SetUp() override
    {
        if (! KelvarisLum::Dsp::isSupported (set()))
            GTEST_SKIP() << "this CPU has no " << KelvarisLum::Dsp::nameOf (set());
    }

    const Row& row() const { return std::get<0> (this->GetParam()); }
    InstructionSet set() const { return std::get<1> (this->GetParam()); }
};

/** Names a row of Combine (cases, instruction sets) after the case and the set. */
struct NamedCaseOnInstructionSet
{
    template <typename Row>
    std::string operator() (const ::testing::TestParamInfo<Row>& row) const
    {
        return std::string (std::get<0> (row.param).name) + "_" + KelvarisLum::Dsp::nameOf (std::get<1> (row.param));
    }
};
} // namespace KelvarisLumTesting
