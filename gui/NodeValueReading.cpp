/*
 * Turns single JSON values of a layout node into sizes, sets of four edges and text justification.
 * Each reader returns false after building an error message from the given path. On success the
 * size reader and the number and array edge forms replace all of out. The object edge form writes
 * only the sides it names, so unnamed sides keep what out held before.
 */
#include "NodeValueReading.h"

#include "JsonReading.h"

namespace KelvarisLum::detail
{
using GuiSystem::EdgeSize;
using GuiSystem::SizeValue;

namespace
{
// Example: { "x": 4, "left": 1 } sets right and left to 4, then left to 1, and top and bottom stay
// as they were. A non-number under "x" or "y" stops the chain before any named side is read.
bool readEdgeObject (const juce::DynamicObject& object, EdgeSize& out,
                     juce::String& error, const juce::String& path)
{
    // "x" sets both horizontal sides, "y" both vertical ones; named sides then override them.
    const auto readAxis = [&] (const char* key, int& firstSide, int& secondSide)
    {
        if (! hasProperty (object, key))
            return true;

        const auto value = getProperty (object, key);

        if (! isJsonNumber (value))
        {
            error = path + " must contain numbers";
            return false;
        }

        firstSide = secondSide = roundHalfEven ((double) value);
        return true;
    };

    return readAxis ("x", out.right, out.left)
        && readAxis ("y", out.top, out.bottom)
        && readInt (object, "top", out.top, error, path)
        && readInt (object, "right", out.right, error, path)
        && readInt (object, "bottom", out.bottom, error, path)
        && readInt (object, "left", out.left, error, path);
}
} // namespace

juce::Justification justificationFor (const juce::String& word)
{
    // Only these exact joined spellings are known: "center", "top-left" with a hyphen, or
    // "centered" on its own all end in centred.
    const auto w = word.trim().toLowerCase();

    if (w == "left" || w == "centredleft" || w == "centeredleft")
        return juce::Justification::centredLeft;

    if (w == "right" || w == "centredright" || w == "centeredright")
        return juce::Justification::centredRight;

    if (w == "topleft")
        return juce::Justification::topLeft;

    if (w == "topright")
        return juce::Justification::topRight;

    if (w == "bottomleft")
        return juce::Justification::bottomLeft;

    if (w == "bottomright")
        return juce::Justification::bottomRight;

    if (w == "bottom" || w == "centredbottom" || w == "centeredbottom")
        return juce::Justification::centredBottom;

    if (w == "top" || w == "centredtop" || w == "centeredtop")
        return juce::Justification::centredTop;

    return juce::Justification::centred;
}

bool parseSizeValue (const juce::var& value, SizeValue& out, juce::String& error, const juce::String& path)
{
    if (isJsonNumber (value))
    {
        out = { SizeValue::Kind::pixels, (float) (double) value };
        return true;
    }

    if (! value.isString())
    {
        error = path + " must be a number or size string";
        return false;
    }

    // Trimmed and lower-cased, so "2FR" and " 50% " are accepted. A plain number inside a string,
    // such as "12", has no unit and is refused below.
    const auto text = value.toString().trim().toLowerCase();

    if (text == "auto")
    {
        out = { SizeValue::Kind::automatic, 0.0f };
        return true;
    }

    // Reads the number from the text with its unit dropped, so "33.5%" gives a percent of 33.5.
    const auto numberBefore = [&text] (int unitLength)
    {
        const auto rest = text.dropLastCharacters (unitLength);
        auto cursor = rest.getCharPointer();
        return (float) juce::CharacterFunctions::readDoubleValue (cursor);
    };

    if (text.endsWith ("px"))
        out = { SizeValue::Kind::pixels, numberBefore (2) };
    else if (text.endsWith ("fr"))
        out = { SizeValue::Kind::fraction, numberBefore (2) };
    else if (text.endsWith ("%"))
        out = { SizeValue::Kind::percent, numberBefore (1) };
    else
    {
        error = path + " must use px, fr, %, auto, or a number";
        return false;
    }

    return true;
}

bool parseEdgeValue (const juce::var& value, EdgeSize& out, juce::String& error, const juce::String& path)
{
    if (isJsonNumber (value))
    {
        const auto side = roundHalfEven ((double) value);
        out = { side, side, side, side };
        return true;
    }

    if (value.isArray())
    {
        const auto count = value.size();

        // Example: [4, 8] gives top 4, right 8, bottom 4, left 8. Every element is checked before
        // out is written, so a bad array leaves out unchanged.
        if (count != 2 && count != 4)
        {
            error = path + " array must be [y, x] or [top, right, bottom, left]";
            return false;
        }

        for (int i = 0; i < count; ++i)
        {
            if (! isJsonNumber (value[i]))
            {
                error = path + " must contain numbers";
                return false;
            }
        }

        const auto side = [&value] (int index) { return roundHalfEven ((double) value[index]); };

        if (count == 2)
            out = { side (0), side (1), side (0), side (1) };
        else
            out = { side (0), side (1), side (2), side (3) };

        return true;
    }

    // Any value that is not a number, an array or an object ends in the error below.
    if (auto* object = asObject (value))
        return readEdgeObject (*object, out, error, path);

    error = path + " must be a number, array, or object";
    return false;
}
} // namespace KelvarisLum::detail
