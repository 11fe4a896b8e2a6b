#pragma once

#include <juce_core/juce_core.h>

namespace KelvarisLum
{
/** The deepest nesting of arrays and objects a description may hold; the embedded one is eight
    levels deep. The framework's JSON parser recurses once a level. */
inline constexpr int maxJsonDepth = 128;

/** What keeps the text from the framework's JSON parser, or an empty text when nothing does:
    nesting beyond maxJsonDepth, or a number with more digits than that parser reads without
    overflow (18 before a point or exponent, 9 in an exponent). Strings are skipped whole; the
    rest of the grammar is the parser's to judge. One pass, no recursion. */
juce::String findJsonTextFault (const juce::String& jsonText);
} // namespace KelvarisLum
