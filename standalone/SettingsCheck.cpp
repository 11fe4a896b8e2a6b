#include "SettingsCheck.h"

#include "SettingsFileText.h"
#include "SettingsOptions.h"
#include "WindowPlacement.h"

#include "processor/StateNumbers.h"
#include "processor/XmlShape.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace KelvarisLum
{
namespace
{
constexpr const char* settingsRootTag = "PROPERTIES";
constexpr const char* deviceSetupTag = "DEVICESETUP";
constexpr const char* stateKey = "filterState";
constexpr const char* deviceSetupKey = "audioSetup";

// The keys the framework's holder and window keep.
const char* const programKeys[] = { stateKey, deviceSetupKey, "shouldMuteInput", "windowX", "windowY", "lastStateFile" };

bool isXmlWhitespace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// How much of the file the framework's first reading takes (XmlDocument's outer-element pass):
// the root's whole start tag must lie within it.
constexpr std::size_t firstReadingBytes = 8192;

// In a text of the checked shape: whether the root's start tag comes right after the
// declaration, ends right after its name and within the framework's first reading. The
// framework writes nothing else before the root; a comment or processing instruction there
// (which the shape allows in a state) is not looked through here, so such a file is set aside.
bool rootHasNoAttributes (const char* text, std::size_t numBytes)
{
    std::size_t i = 0;

    while (i < numBytes && isXmlWhitespace (text[i]))
        ++i;

    // The shape allows no raw ">" inside the declaration's values: its first "?>" ends it.
    if (numBytes - i >= 5 && std::strncmp (text + i, "<?xml", 5) == 0)
    {
        while (i + 1 < numBytes && ! (text[i] == '?' && text[i + 1] == '>'))
            ++i;

        i += 2;

        while (i < numBytes && isXmlWhitespace (text[i]))
            ++i;
    }

    const auto nameLength = std::strlen (settingsRootTag);

    if (numBytes - std::min (i, numBytes) < 1 + nameLength || text[i] != '<'
        || ! juce::CharacterFunctions::isLetter ((juce::juce_wchar) (unsigned char) text[i + 1]))
        return false;

    i += 1 + nameLength;

    while (i < numBytes && isXmlWhitespace (text[i]))
        ++i;

    return i < numBytes && i < firstReadingBytes && (text[i] == '>' || text[i] == '/');
}

bool isReadableText (const juce::MemoryBlock& bytes)
{
    return isReadableSettingsText (bytes.getData(), bytes.getSize());
}

// The framework writes a block as its size in decimal, a point, then six bits a character; its
// reader reserves the stated size before it reads a character.
bool statesAReadableSize (const juce::String& base64)
{
    const auto point = base64.indexOfChar ('.');

    if (point < 0)
        return false;

    const auto size = base64.substring (0, point);

    if (size.isEmpty() || size.length() > 9 || ! size.containsOnly ("0123456789"))
        return false;

    return (std::size_t) size.getLargeIntValue() <= maxStateBlockBytes;
}

bool restoresAState (const juce::String& base64, const juce::StringArray& parameterIds)
{
    juce::MemoryBlock block;

    return statesAReadableSize (base64) && block.fromBase64Encoding (base64) && block.getSize() > 0
           && readStateBlock (block.getData(), (int) block.getSize(), parameterIds) != nullptr;
}

bool isDeviceSetup (const juce::String& xml)
{
    const auto* utf8 = xml.toRawUTF8();
    return hasSavedXmlShape (utf8, xml.getNumBytesAsUTF8(), deviceSetupTag, XmlText::whiteSpaceOnly);
}

bool isProgramKey (const juce::String& key)
{
    for (const auto* programKey : programKeys)
        if (key == programKey)
            return true;

    return false;
}

template <typename ShouldGo>
void removeValues (juce::PropertySet& settings, ShouldGo shouldGo)
{
    juce::StringArray going;
    const auto& values = settings.getAllProperties();

    for (int i = 0; i < values.size(); ++i)
        if (shouldGo (values.getAllKeys()[i], values.getAllValues()[i]))
            going.add (values.getAllKeys()[i]);

    for (const auto& key : going)
        settings.removeValue (key);
}

// Why a refused settings file stayed where it is.
juce::String whyNotMoved (const juce::File& file, const juce::File& aside)
{
    if (aside.isDirectory())
        return "a folder is in the way at " + aside.getFullPathName();

    // The system's reason, from a file made beside it: the move says only that it failed.
    const juce::TemporaryFile beside (file);
    const juce::FileOutputStream probe (beside.getFile());

    if (! probe.openedOk())
        return probe.getStatus().getErrorMessage();

    return "it cannot be moved";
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

bool acceptsSettingsValue (const juce::String& key, const juce::String& value, const juce::StringArray& parameterIds)
{
    // The key is written as an attribute, the value as elements or as an attribute. Elements
    // are checked as the file they make: their shape, and their depth within it.
    if (! isStorableAsAttribute (key))
        return false;

    if (isStoredAsElements (value))
    {
        juce::StringPairArray alone;
        alone.set (key, value);

        if (! isReadableText (writtenSettingsText (alone)))
            return false;
    }
    else if (! isStorableAsAttribute (value))
    {
        return false;
    }

    if (key == stateKey)
        return value.isEmpty() || restoresAState (value, parameterIds);

    if (key == deviceSetupKey)
        return value.isEmpty() || isDeviceSetup (value);

    return true;
}

bool acceptsSettingsFile (const juce::File& file, const juce::StringArray& parameterIds)
{
    if (! file.existsAsFile())
        return true;

    juce::MemoryBlock bytes;

    // A file the program cannot read would be overwritten by the first save all the same.
    if (file.getSize() > (juce::int64) maxSettingsFileBytes || ! file.loadFileAsData (bytes) || ! isReadableText (bytes))
        return false;

    juce::PropertiesFile settings (file, makeProgramSettingsOptions());

    if (! settings.isValidFile())
        return false;

    const auto& values = settings.getAllProperties();

    for (int i = 0; i < values.size(); ++i)
        if (! acceptsSettingsValue (values.getAllKeys()[i], values.getAllValues()[i], parameterIds))
            return false;

    return isReadableText (writtenSettingsText (settings.getAllProperties()));
}

juce::File setAsideFileFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".damaged");
}

juce::Result setAsideRefusedSettingsFile (const juce::File& file, const juce::StringArray& parameterIds)
{
    if (acceptsSettingsFile (file, parameterIds))
        return juce::Result::ok();

    // Kept beside the new settings rather than deleted: the user may still want what it held.
    const auto aside = setAsideFileFor (file);

    if (file.moveFileTo (aside))
        return juce::Result::ok();

    return juce::Result::fail (whyNotMoved (file, aside));
}

void limitStoredNumbers (juce::PropertySet& settings)
{
    limitStoredInteger (settings, "windowX", -windowCoordinateLimit, windowCoordinateLimit);
    limitStoredInteger (settings, "windowY", -windowCoordinateLimit, windowCoordinateLimit);
    limitStoredSwitch (settings, "shouldMuteInput");
}

juce::MemoryBlock keepOnlyAcceptedValues (juce::PropertySet& settings, const juce::StringArray& parameterIds)
{
    removeValues (settings, [&] (const juce::String& key, const juce::String& value)
                  { return ! acceptsSettingsValue (key, value, parameterIds); });

    auto text = writtenSettingsText (settings.getAllProperties());

    if (! isReadableText (text))
    {
        removeValues (settings, [] (const juce::String& key, const juce::String&) { return ! isProgramKey (key); });
        text = writtenSettingsText (settings.getAllProperties());
    }

    // The effect's state alone always fits: the file's limit leaves room for the largest block.
    if (! isReadableText (text))
    {
        removeValues (settings, [] (const juce::String& key, const juce::String&) { return key != stateKey; });
        text = writtenSettingsText (settings.getAllProperties());
    }

    return text;
}
} // namespace KelvarisLum
