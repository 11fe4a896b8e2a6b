#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

/** The seed and the iteration count of the fuzz tests. Each test has its own defaults; the
    environment variables KELVARIS_FUZZ_SEED and KELVARIS_FUZZ_ITERATIONS replace them for
    every fuzz test at once, so that a longer or another run needs no edit:

        KELVARIS_FUZZ_ITERATIONS=200000 KELVARIS_FUZZ_SEED=7 ctest --test-dir build -R Fuzz
*/
namespace KelvarisLumTesting
{
/** The variable's value as a whole decimal number, or the fallback when it is unset or is not
    one. */
inline std::int64_t integerFromEnvironment (const char* name, std::int64_t fallback)
{
    const auto* text = std::getenv (name);

    if (text == nullptr || *text == 0)
        return fallback;

    char* end = nullptr;
    const auto value = std::strtoll (text, &end, 10);
    return *end == 0 ? (std::int64_t) value : fallback;
}

inline std::uint32_t fuzzSeed (std::uint32_t fallback)
{
    return (std::uint32_t) integerFromEnvironment ("KELVARIS_FUZZ_SEED", fallback);
}

inline int fuzzIterations (int fallback)
{
    const auto value = integerFromEnvironment ("KELVARIS_FUZZ_ITERATIONS", fallback);
    return value > 0 && value <= 1000000000 ? (int) value : fallback;
}

/** For a failure message: which seed and count a run used. */
inline std::string fuzzRunDescription (std::uint32_t seed, int iterations)
{
    return "seed " + std::to_string (seed) + ", " + std::to_string (iterations)
           + " iterations (KELVARIS_FUZZ_SEED, KELVARIS_FUZZ_ITERATIONS)";
}
} // namespace KelvarisLumTesting
