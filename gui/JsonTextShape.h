#pragma once

#include <juce_core/juce_core.h>

namespace KelvarisLum
{
/** The deepest nesting of arrays and objects a description may hold; the embedded one is eight
    levels deep. The framework's JSON parser recurses once a level. */
inline constexpr int maxJsonDepth = 128;

/** The most members all objects of a description may hold together; the embedded one holds
    280. The framework's parser looks each new member's name up among those of its object
    before adding it, and keeps every name in one sorted pool: the time grows with the square
    of their number (20,000 in one object took seconds). */
inline constexpr int maxJsonMembers = 4096;

/** What keeps the text from the framework's JSON parser, or an empty text when nothing does:
    nesting beyond maxJsonDepth, more than maxJsonMembers members (each ":" outside a
    double-quoted string counts as one), or a number with more digits than that parser reads
    without overflow (18 before a point or exponent, 9 in an exponent). Strings are skipped
    whole; the rest of the grammar is the parser's to judge. One pass, no recursion. */
juce::String findJsonTextFault (const juce::String& jsonText);
} // namespace KelvarisLum
