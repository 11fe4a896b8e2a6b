#pragma once

#include <cstdio>
#include <string>

namespace KelvarisLumTesting
{
/** A measured figure for a test's recorded properties, in three significant digits. */
inline std::string figure (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.3g", value);
    return text;
}
} // namespace KelvarisLumTesting
