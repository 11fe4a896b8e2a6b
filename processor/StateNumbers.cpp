#include "StateNumbers.h"

#include <algorithm>
#include <limits>
#include <string>

namespace KelvarisLum::StateNumbers
{
namespace
{
// The framework adds the exponent and the count of mantissa digits in an int. Up to these
// bounds (nine exponent digits, 10^9 mantissa digits) the sum stays inside the int range, so
// every text within them is the framework's to read, exactly as it always has.
constexpr juce::int64 maxExponentDigits = 9;
constexpr juce::int64 maxMantissaDigits = 1000000000;
// More than a double can tell apart.
constexpr std::size_t keptDigits = 20;
constexpr juce::int64 exponentCeiling = 1000000000000;
// Beyond these a double is infinite or zero whatever its digits.
constexpr juce::int64 largestScale = 400;

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** A number text taken apart by the framework's double grammar: blanks, a sign, "nan" or
    "inf", or digits with one point and an exponent. Its value is
    0.<significantDigits> x 10^(pointPosition + exponent). */
struct ScannedNumber
{
    bool negative = false;
    bool named = false;
    juce::int64 mantissaDigits = 0;
    std::string significantDigits;
    juce::int64 pointPosition = 0;
    juce::int64 exponentDigits = 0;
    juce::int64 exponent = 0;

    bool isSafeForFramework() const
    {
        // Without a mantissa digit the framework never reads the exponent.
        return named || mantissaDigits == 0
               || (mantissaDigits <= maxMantissaDigits && exponentDigits <= maxExponentDigits);
    }
};

ScannedNumber scan (const juce::String& text)
{
    ScannedNumber number;
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
    {
        number.negative = *p == '-';
        ++p;
    }

    if (*p == 'n' || *p == 'N' || *p == 'i' || *p == 'I')
    {
        number.named = true;
        return number;
    }

    auto pointSeen = false;

    for (;; ++p)
    {
        const auto c = *p;

        if (isDigit (c))
        {
            ++number.mantissaDigits;

            if (c != '0' || ! number.significantDigits.empty())
            {
                if (number.significantDigits.size() < keptDigits)
                    number.significantDigits += (char) c;

                if (! pointSeen)
                    ++number.pointPosition;
            }
            else if (pointSeen)
            {
                --number.pointPosition;
            }
        }
        else if (c == '.' && ! pointSeen)
        {
            pointSeen = true;
        }
        else
        {
            break;
        }
    }

    if ((*p == 'e' || *p == 'E') && number.mantissaDigits > 0)
    {
        ++p;
        auto negativeExponent = false;

        if (*p == '-' || *p == '+')
        {
            negativeExponent = *p == '-';
            ++p;
        }

        for (; isDigit (*p); ++p)
        {
            const auto digit = (juce::int64) (*p - '0');

            if (digit == 0 && number.exponentDigits == 0)
                continue;

            number.exponentDigits = std::min (number.exponentDigits + 1, maxExponentDigits + 1);
            number.exponent = std::min (exponentCeiling, number.exponent * 10 + digit);
        }

        if (negativeExponent)
            number.exponent = -number.exponent;
    }

    return number;
}

double withSign (bool negative, double magnitude)
{
    return negative ? -magnitude : magnitude;
}
} // namespace

bool isSafeForFramework (const juce::String& text)
{
    return scan (text).isSafeForFramework();
}

double readDouble (const juce::String& text)
{
    const auto number = scan (text);

    if (number.isSafeForFramework())
        return text.getDoubleValue();

    if (number.significantDigits.empty())
        return withSign (number.negative, 0.0);

    const auto scale = number.pointPosition + number.exponent;

    if (scale > largestScale)
        return withSign (number.negative, std::numeric_limits<double>::infinity());

    if (scale < -largestScale)
        return withSign (number.negative, 0.0);

    // Short enough now for the framework's own reader.
    juce::String shortForm (number.negative ? "-0." : "0.");
    shortForm << number.significantDigits.c_str() << "e" << (int) scale;
    return shortForm.getDoubleValue();
}

std::optional<int> readInt (const juce::String& text)
{
    // The framework reads an int with the C library's atoi: blanks, a sign, digits; a value
    // beyond the int range is undefined there (and wraps or saturates by platform).
    const auto* p = text.toRawUTF8();

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    const auto limit = negative ? -(juce::int64) std::numeric_limits<int>::min() : (juce::int64) std::numeric_limits<int>::max();
    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (juce::int64) (*p - '0');

        if (value > limit)
            return std::nullopt;
    }

    return (int) (negative ? -value : value);
}
} // namespace KelvarisLum::StateNumbers
