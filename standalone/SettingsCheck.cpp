#include "SettingsCheck.h"

#include "WindowPlacement.h"

#include "processor/StateNumbers.h"
#include "processor/XmlShape.h"

#include <cstring>

namespace KelvarisLum
{
namespace
{
constexpr const char* settingsRootTag = "PROPERTIES";
constexpr const char* deviceSetupTag = "DEVICESETUP";

bool isXmlWhitespace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// In a text of the checked shape: whether the root's start tag ends right after its name.
bool rootHasNoAttributes (const char* text, std::size_t numBytes)
{
    std::size_t i = 0;

    while (i < numBytes && isXmlWhitespace (text[i]))
        ++i;

    // The shape allows no raw ">" inside the declaration's values: its first "?>" ends it.
    if (numBytes - i >= 2 && text[i] == '<' && text[i + 1] == '?')
    {
        while (i + 1 < numBytes && ! (text[i] == '?' && text[i + 1] == '>'))
            ++i;

        i += 2;

        while (i < numBytes && isXmlWhitespace (text[i]))
            ++i;
    }

    i += 1 + std::strlen (settingsRootTag);

    while (i < numBytes && isXmlWhitespace (text[i]))
        ++i;

    return i < numBytes && (text[i] == '>' || text[i] == '/');
}

// The framework writes a block as its size in decimal, a point, then six bits a character.
bool statesAReadableSize (const juce::String& base64)
{
    if (base64.isEmpty())
        return true;

    const auto point = base64.indexOfChar ('.');

    // Without a point the framework reads nothing.
    if (point < 0)
        return true;

    const auto size = base64.substring (0, point);

    if (size.isEmpty() || size.length() > 9 || ! size.containsOnly ("0123456789"))
        return false;

    return (std::size_t) size.getLargeIntValue() <= maxStateBlockBytes;
}

bool isReadableDeviceSetup (const juce::String& xml)
{
    if (xml.isEmpty())
        return true;

    const auto* utf8 = xml.toRawUTF8();
    return hasSavedXmlShape (utf8, std::strlen (utf8), deviceSetupTag, XmlText::whiteSpaceOnly);
}

// The integer the framework reads from the text, limited to [low, high]; a number beyond the
// int range is limited by its sign.
int limitedInteger (const juce::String& text, int low, int high)
{
    if (const auto value = StateNumbers::readInt (text))
        return juce::jlimit (low, high, *value);

    return text.trimStart().startsWithChar ('-') ? low : high;
}

// Rewrites a stored integer as the plain decimal text of its value limited to [low, high]: the
// framework's integer reader overflows on some texts, the window placement beyond the limit.
void limitStoredInteger (juce::PropertySet& settings, const char* key, int low, int high)
{
    if (! settings.containsKey (key))
        return;

    const auto limited = juce::String (limitedInteger (settings.getValue (key), low, high));

    if (settings.getValue (key) != limited)
        settings.setValue (key, limited);
}

// A switch stored as an integer: any number but 0 means on; rewritten as 0 or 1.
void limitStoredSwitch (juce::PropertySet& settings, const char* key)
{
    if (! settings.containsKey (key))
        return;

    const auto value = StateNumbers::readInt (settings.getValue (key));
    const auto limited = juce::String (! value.has_value() || *value != 0 ? 1 : 0);

    if (settings.getValue (key) != limited)
        settings.setValue (key, limited);
}
} // namespace

bool isReadableSettingsText (const void* data, std::size_t numBytes)
{
    const auto* text = static_cast<const char*> (data);

    return data != nullptr && numBytes <= maxSettingsFileBytes
           && hasSavedXmlShape (text, numBytes, settingsRootTag, XmlText::whiteSpaceOnly) && rootHasNoAttributes (text, numBytes);
}

juce::File setAsideFileFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".damaged");
}

bool setAsideDamagedSettingsFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return true;

    juce::MemoryBlock bytes;

    // What we cannot read, the framework cannot read either.
    if (file.getSize() <= (juce::int64) maxSettingsFileBytes && ! file.loadFileAsData (bytes))
        return true;

    if (bytes.getSize() > 0 && isReadableSettingsText (bytes.getData(), bytes.getSize()))
        return true;

    // Kept beside the new settings rather than deleted: the user may still want what it held.
    return file.moveFileTo (setAsideFileFor (file));
}

bool makeSettingsSafe (juce::PropertySet& settings)
{
    const auto damaged = ! statesAReadableSize (settings.getValue ("filterState"))
                         || ! isReadableDeviceSetup (settings.getValue ("audioSetup"));

    if (damaged)
        settings.clear();

    limitStoredInteger (settings, "windowX", -windowCoordinateLimit, windowCoordinateLimit);
    limitStoredInteger (settings, "windowY", -windowCoordinateLimit, windowCoordinateLimit);
    limitStoredSwitch (settings, "shouldMuteInput");
    return damaged;
}
} // namespace KelvarisLum
