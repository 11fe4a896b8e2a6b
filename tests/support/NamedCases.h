#pragma once

#include <gtest/gtest.h>

#include <string>

namespace KelvarisLumTesting
{
/** Names each instance of a table of cases after the row's `name`. */
struct NamedCase
{
    template <typename Case>
    std::string operator() (const ::testing::TestParamInfo<Case>& row) const
    {
        return row.param.name;
    }
};
} // namespace KelvarisLumTesting
