/*
 * Checks the state-text number readers against the framework's own String conversions. A seeded
 * fuzz run builds texts from number-like pieces. Where the exponent stays within nine significant
 * digits, isSafeForFramework must agree and readDouble must match getDoubleValue bit for bit.
 * readInt is matched against getIntValue whenever the leading sign-and-digit run is too short to
 * overflow. Table rows then pin the saturated results for exponents the framework cannot take, and
 * the int range limits where readInt gives no value.
 */
#include <gtest/gtest.h>

#include "processor/StateNumbers.h"
#include "support/FuzzSettings.h"
#include "support/NamedCases.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace KelvarisLum;
using namespace KelvarisLumTesting;

namespace
{
// Compares bit patterns, so 0.0 and -0.0 differ while any two NaNs match whatever their payload;
// the saturation rows rely on this to tell a negative zero from a positive one.
bool sameDouble (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (double)) == 0;
}

/** Number-like texts: blanks, signs, digits, points, exponents of up to nine digits, named
    values and stray letters, in any order. */
juce::String numberLikeText (juce::Random& random)
{
    // Joining several digit pieces after an exponent letter can push the exponent past nine
    // digits, so the generated texts include both readable and overflowing ones.
    const char* const pieces[] = { "0", "1", "7", "9", "00", "123456789", ".", "-", "+", "e", "E", "e-", "e+",
                                   " ", "nan", "inf", "x", "abc", "999999999", "000000000000" };
    juce::String text;

    // nextInt (8) gives 0 to 7, so each text has one to eight pieces, and the loop runs that many
    // times counting down.
    for (int n = 1 + random.nextInt (8); --n >= 0;)
        text << pieces[random.nextInt (juce::numElementsInArray (pieces))];

    return text;
}

// Whether the text's exponent (after its leading zeros) and mantissa stay within what the
// framework's reader takes without overflow, worked out here on its own from the text.
bool frameworkCanRead (const juce::String& text)
{
    // Only the first e or E counts: "1e5e99" is judged by the 5 after its first exponent letter.
    const auto exponentAt = text.indexOfAnyOf ("eE");

    if (exponentAt < 0)
        return true;

    // Any run of signs after the exponent letter is skipped and only the unbroken digits after it
    // are kept; an exponent letter with no digits after it leaves an empty run, which counts as
    // readable.
    auto digits = text.substring (exponentAt + 1).trimCharactersAtStart ("+-").initialSectionContainingOnly ("0123456789");
    // Leading zeros carry no magnitude: "1e0000000123" keeps "123", three digits, and passes,
    // while "1e9999999999" keeps ten digits and fails.
    digits = digits.trimCharactersAtStart ("0");
    return digits.length() <= 9;
}
} // namespace

// Every text that the framework reads without overflow keeps reading exactly as the framework
// reads it: the saved states of today read as they always have.
TEST (StateNumbers, TextsTheFrameworkCanReadReadAsItReadsThem)
{
    const auto seed = fuzzSeed (0x4e554d53);
    const auto iterations = fuzzIterations (20000);
    // The trace prints the seed and count so a failing run can be repeated with the same texts.
    SCOPED_TRACE (fuzzRunDescription (seed, iterations));
    juce::Random random (seed);
    int compared = 0;

    for (int i = 0; i < iterations; ++i)
    {
        const auto text = numberLikeText (random);

        // Only readable texts are compared as doubles; overflowing ones are covered by the
        // saturation table below.
        if (frameworkCanRead (text))
        {
            ++compared;
            ASSERT_TRUE (StateNumbers::isSafeForFramework (text)) << text;
            // sameDouble makes NaN results and the sign of zero part of the match.
            ASSERT_TRUE (sameDouble (StateNumbers::readDouble (text), text.getDoubleValue())) << text;
        }

        const auto integer = StateNumbers::readInt (text);
        // The leading run is signs and digits after the blanks. Under ten characters it is at most
        // 999999999 in size, inside the int range, so getIntValue cannot wrap and both readers
        // must agree.
        const auto leading = text.trimStart().initialSectionContainingOnly ("+-0123456789");

        if (leading.length() < 10)
            ASSERT_EQ (integer, std::optional<int> (text.getIntValue())) << text;
    }

    // Guards the generator: if fewer than half the texts were readable, the double comparison
    // would cover too little.
    EXPECT_GT (compared, iterations / 2);
}

namespace
{
struct DoubleCase
{
    const char* name;
    const char* text;
    // Compared with the result by bit pattern, so -0.0 and 0.0 are different expectations.
    double expected;
};

class StateNumbersSaturate : public ::testing::TestWithParam<DoubleCase> {};

const auto infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST_P (StateNumbersSaturate, ReadsTheTextTheFrameworkCannotRead)
{
    const auto& row = GetParam();
    // Every row has an exponent of more than nine significant digits, so none may be reported as
    // safe for the framework.
    EXPECT_FALSE (StateNumbers::isSafeForFramework (row.text));
    EXPECT_TRUE (sameDouble (StateNumbers::readDouble (row.text), row.expected))
        << StateNumbers::readDouble (row.text) << " for " << row.text;
}

// "ZeroWithHugeExponent" gives 0.0, unlike the framework's infinite reading of "0e99999" in the
// next test. 2147483648 is one past the int maximum, and 1e-6 times that power is still infinite.
// In the last row reading stops at the letters after the exponent digits.
INSTANTIATE_TEST_SUITE_P (
    Texts, StateNumbersSaturate,
    ::testing::Values (DoubleCase { "HugeExponent", "1e9999999999", infinity },
                       DoubleCase { "HugeExponentNegative", "-1e9999999999", -infinity },
                       DoubleCase { "HugeNegativeExponent", "2e-9999999999", 0.0 },
                       DoubleCase { "HugeNegativeExponentNegative", "-2e-9999999999", -0.0 },
                       DoubleCase { "ZeroWithHugeExponent", "0.000e99999999999", 0.0 },
                       DoubleCase { "ExponentJustBeyondTheIntRange", "0.000001e2147483648", infinity },
                       DoubleCase { "LongMantissaHugeNegativeExponent", "123456789012345678901234567890e-99999999999", 0.0 },
                       DoubleCase { "TrailingTextIsNotRead", "3e-99999999999999abc", 0.0 }),
    NamedCase());

TEST (StateNumbers, ExponentsOfNineDigitsOrLeadingZerosAreTheFrameworks)
{
    // Nine-digit exponents, and longer ones made of leading zeros such as 00000000000000000002,
    // are within what the framework reads, so readDouble must give exactly its result.
    for (const auto* text : { "1e999999999", "0e99999", "1.5e00000000000000000002", "-2e-000000000000000001" })
    {
        EXPECT_TRUE (StateNumbers::isSafeForFramework (text)) << text;
        EXPECT_TRUE (sameDouble (StateNumbers::readDouble (text), juce::String (text).getDoubleValue())) << text;
    }

    // The framework's own reading, kept: a zero with a large exponent is infinite.
    EXPECT_EQ (StateNumbers::readDouble ("0e99999"), infinity);
}

namespace
{
struct IntCase
{
    const char* name;
    const char* text;
    // nullopt marks a value outside the int range; a text without digits gives 0 instead.
    std::optional<int> expected;
};

class StateNumbersInt : public ::testing::TestWithParam<IntCase> {};
} // namespace

TEST_P (StateNumbersInt, ReadsLeadingDigitsWithinTheIntRange)
{
    EXPECT_EQ (StateNumbers::readInt (GetParam().text), GetParam().expected);
}

// 4294967296 is 2 to the 32nd power, which becomes 0 when wrapped to 32 bits; readInt gives no
// value instead. Twenty-five characters of leading zeros still read as 31, so length alone does
// not put a text out of range.
INSTANTIATE_TEST_SUITE_P (
    Texts, StateNumbersInt,
    ::testing::Values (IntCase { "Largest", "2147483647", 2147483647 },
                       IntCase { "Smallest", "-2147483648", std::numeric_limits<int>::min() },
                       IntCase { "OneAboveTheLargest", "2147483648", std::nullopt },
                       IntCase { "OneBelowTheSmallest", "-2147483649", std::nullopt },
                       IntCase { "WrapsToZeroInTheFramework", "4294967296", std::nullopt },
                       IntCase { "LeadingZeros", "0000000000000000000000031", 31 },
                       IntCase { "BlanksAndTrailingText", "  12abc", 12 },
                       IntCase { "PlusSign", "+5", 5 },
                       IntCase { "SignWithoutDigits", "-x", 0 },
                       IntCase { "NoDigits", "abc", 0 }),
    NamedCase());
