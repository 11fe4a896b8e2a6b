#include "JsonTextShape.h"

namespace KelvarisLum
{
namespace
{
// The parser gathers a number's leading digits in a 64-bit int, and an exponent in an int.
constexpr int maxLeadingDigits = 18;
constexpr int maxExponentDigits = 9;

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}
} // namespace

juce::String findJsonTextFault (const juce::String& jsonText)
{
    // Where in a number the scan is: its leading digits, its fraction or its exponent.
    enum class Part
    {
        none,
        leading,
        fraction,
        exponent
    };

    auto part = Part::none;
    int digits = 0;
    int depth = 0;
    int members = 0;

    for (auto p = jsonText.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isDigit (c))
        {
            if (part == Part::none)
            {
                part = Part::leading;
                digits = 0;
            }

            if ((part == Part::leading && ++digits > maxLeadingDigits) || (part == Part::exponent && ++digits > maxExponentDigits))
                return "a number has more digits than can be read";

            continue;
        }

        if (c == '.' && part == Part::leading)
        {
            part = Part::fraction;
            continue;
        }

        if ((c == 'e' || c == 'E') && (part == Part::leading || part == Part::fraction))
        {
            part = Part::exponent;
            digits = 0;

            if (*p == '+' || *p == '-')
                ++p;

            continue;
        }

        part = Part::none;

        if (c == '"')
        {
            // A string, escapes and all, up to its closing quote.
            for (auto escaped = false; ! p.isEmpty();)
            {
                const auto s = p.getAndAdvance();

                if (escaped)
                    escaped = false;
                else if (s == '\\')
                    escaped = true;
                else if (s == '"')
                    break;
            }
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonDepth)
                return "arrays and objects nest more than " + juce::String (maxJsonDepth) + " levels deep";
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
        else if (c == ':' && ++members > maxJsonMembers)
        {
            return "objects hold more than " + juce::String (maxJsonMembers) + " members in all";
        }
    }

    return {};
}
} // namespace KelvarisLum
