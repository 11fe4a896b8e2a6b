/*
 * Shared readers for the description loader that take one key at a time out of a parsed JSON
 * object. Each read function checks presence first and returns true with the target unchanged when
 * the key is absent. Otherwise it checks the value's kind and either writes the target or sets
 * error to the key's dotted path plus a kind message. pathFor builds those paths, warnUnknown
 * reports keys no reader asks for, and roundHalfEven turns numbers into clamped ints for readInt
 * and other callers.
 */
#include "JsonReading.h"

#include <limits>

namespace KelvarisLum::detail
{
// Example: base "root.children[2]" and key "gap" give "root.children[2].gap"; an empty base gives
// just "gap".
juce::String pathFor (const juce::String& basePath, const char* key)
{
    const auto keyText = juce::String::fromUTF8 (key);
    return basePath.isEmpty() ? keyText : basePath + "." + keyText;
}

const juce::NamedValueSet& propertiesOf (const juce::DynamicObject& object)
{
    // The framework offers the property set only through a non-const accessor; it is read here.
    return const_cast<juce::DynamicObject&> (object).getProperties();
}

void warnUnknown (const juce::DynamicObject& object,
                  const juce::String& objectPath,
                  const KeySet& acceptedKeys,
                  juce::StringArray& warnings)
{
    for (const auto& property : propertiesOf (object))
    {
        const auto key = property.name.toString();

        // Matching is exact and case-sensitive against the std::string set, so a key written "Gap"
        // draws the warning "<path>.Gap is ignored". Warnings are only collected here and never
        // turned into errors.
        if (acceptedKeys.count (key.toStdString()) == 0)
            warnings.add (objectPath + "." + key + " is ignored");
    }
}

bool hasProperty (const juce::DynamicObject& object, const char* key)
{
    return object.hasProperty (juce::Identifier (key));
}

juce::var getProperty (const juce::DynamicObject& object, const char* key)
{
    return object.getProperty (juce::Identifier (key));
}

bool isJsonNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

juce::DynamicObject* asObject (const juce::var& value)
{
    return value.isObject() ? value.getDynamicObject() : nullptr;
}

int roundHalfEven (double value)
{
    // Clamped first so that huge or infinite numbers give a defined, bounded result.
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();

    // Written as negated comparisons so that NaN, for which every comparison is false, falls into
    // this first branch and yields the int minimum.
    if (! (value > lowest))
        return std::numeric_limits<int>::min();

    if (! (value < highest))
        return std::numeric_limits<int>::max();

    return juce::roundToInt (value);
}

bool readObject (const juce::DynamicObject& object, const char* key, juce::DynamicObject*& out,
                 juce::String& error, const juce::String& basePath)
{
    // Cleared before any check, so out is null both when the key is absent and when its value is
    // not an object.
    out = nullptr;

    if (! hasProperty (object, key))
        return true;

    auto* found = asObject (getProperty (object, key));

    if (found == nullptr)
    {
        error = pathFor (basePath, key) + " must be an object";
        return false;
    }

    // The parsed document keeps the object alive for the whole load.
    out = found;
    return true;
}

bool readFloat (const juce::DynamicObject& object, const char* key, float& out,
                juce::String& error, const juce::String& basePath)
{
    if (! hasProperty (object, key))
        return true;

    const auto value = getProperty (object, key);

    if (! isJsonNumber (value))
    {
        error = pathFor (basePath, key) + " must be a number";
        return false;
    }

    // The var conversion to double accepts all three number kinds before the narrowing to float.
    out = (float) (double) value;
    return true;
}

bool readInt (const juce::DynamicObject& object, const char* key, int& out,
              juce::String& error, const juce::String& basePath)
{
    if (! hasProperty (object, key))
        return true;

    // Integers go through the same float narrowing as numbers before they are rounded.
    auto asFloat = 0.0f;

    if (! readFloat (object, key, asFloat, error, basePath))
        return false;

    // A non-number value for an integer key fails inside readFloat, so its message says "must be a
    // number".
    out = roundHalfEven ((double) asFloat);
    return true;
}

bool readBool (const juce::DynamicObject& object, const char* key, bool& out,
               juce::String& error, const juce::String& basePath)
{
    if (! hasProperty (object, key))
        return true;

    const auto value = getProperty (object, key);

    if (! value.isBool())
    {
        error = pathFor (basePath, key) + " must be true or false";
        return false;
    }

    out = (bool) value;
    return true;
}

bool readString (const juce::DynamicObject& object, const char* key, juce::String& out,
                 juce::String& error, const juce::String& basePath)
{
    if (! hasProperty (object, key))
        return true;

    const auto value = getProperty (object, key);

    if (! value.isString())
    {
        error = pathFor (basePath, key) + " must be a string";
        return false;
    }

    out = value.toString();
    return true;
}
} // namespace KelvarisLum::detail
