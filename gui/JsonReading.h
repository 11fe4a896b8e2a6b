#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <string>

/** The common reading rules of the description loader: paths in messages, value kinds and
    the unknown-key warnings. Every reader returns true when it read the key or the key is
    absent, and false after setting the error; a failing reader leaves its target untouched. */
namespace KelvarisLum::detail
{
using KeySet = std::set<std::string>;

/** The dotted path of a key below a base path; the key alone when the base is empty. */
juce::String pathFor (const juce::String& basePath, const char* key);

/** Appends "<path>.<key> is ignored" for every key outside the accepted ones, in text order. */
void warnUnknown (const juce::DynamicObject& object,
                  const juce::String& objectPath,
                  const KeySet& acceptedKeys,
                  juce::StringArray& warnings);

/** The object's keys and values in text order. */
const juce::NamedValueSet& propertiesOf (const juce::DynamicObject& object);

/** Present means held by the object whatever the value, a JSON null included. */
bool hasProperty (const juce::DynamicObject& object, const char* key);
juce::var getProperty (const juce::DynamicObject& object, const char* key);

/** A JSON number: an int, a 64-bit int or a double; never a bool. */
bool isJsonNumber (const juce::var& value);

/** The object of a JSON object value, or null for anything else (arrays included). */
juce::DynamicObject* asObject (const juce::var& value);

/** Nearest integer, halves to the even neighbour; values beyond the int range are clamped. */
int roundHalfEven (double value);

bool readObject (const juce::DynamicObject& object, const char* key, juce::DynamicObject*& out,
                 juce::String& error, const juce::String& basePath);
bool readFloat (const juce::DynamicObject& object, const char* key, float& out,
                juce::String& error, const juce::String& basePath);
bool readInt (const juce::DynamicObject& object, const char* key, int& out,
              juce::String& error, const juce::String& basePath);
bool readBool (const juce::DynamicObject& object, const char* key, bool& out,
               juce::String& error, const juce::String& basePath);
bool readString (const juce::DynamicObject& object, const char* key, juce::String& out,
                 juce::String& error, const juce::String& basePath);
} // namespace KelvarisLum::detail
