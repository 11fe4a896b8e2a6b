#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Numbers in the attribute texts of a saved state.

    Every text is read as the framework's readers read it (an integer from its leading digits,
    a double by the framework's double reader, text that does not start with a number as 0),
    except the texts on which those readers could overflow a signed int: an exponent of more
    than nine digits (leading zeros aside), a mantissa of more digits than any real text has,
    and an integer beyond the int range. Those are read here instead, and a reader that meets
    one must not hand the text to the framework.
*/
namespace KelvarisLum::StateNumbers
{
/** True when the framework's double reader takes the text without overflowing. */
bool isSafeForFramework (const juce::String& text);

/** The double the text holds. An exponent too long for the framework saturates:
    "1e9999999999" is infinite, "2e-9999999999" is zero. */
double readDouble (const juce::String& text);

/** The integer of the text's leading digits (after blanks and an optional sign), as the
    framework reads it; nothing when they lie outside the int range. */
std::optional<int> readInt (const juce::String& text);
} // namespace KelvarisLum::StateNumbers
