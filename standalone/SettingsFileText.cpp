#include "SettingsFileText.h"

#include "processor/XmlShape.h"

#include <cstring>
#include <string>

namespace KelvarisLum
{
namespace
{
bool isXmlWhitespace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameCharacter (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The name of the root element, past white space and a declaration, as the shape check reads
// them; empty when the text does not start with an element.
std::string rootNameOf (const char* text, std::size_t numBytes)
{
    std::size_t i = 0;
    const auto skipWhitespace = [&]
    {
        while (i < numBytes && isXmlWhitespace (text[i]))
            ++i;
    };

    skipWhitespace();

    if (numBytes - i >= 5 && std::memcmp (text + i, "<?xml", 5) == 0)
    {
        while (i + 1 < numBytes && ! (text[i] == '?' && text[i + 1] == '>'))
            ++i;

        i += 2;
        skipWhitespace();
    }

    if (i >= numBytes || text[i] != '<' || i + 1 >= numBytes || ! isNameStart (text[i + 1]))
        return {};

    const auto start = ++i;

    while (i < numBytes && isNameCharacter (text[i]))
        ++i;

    return std::string (text + start, i - start);
}

bool isXmlCharacter (juce::juce_wchar c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

// Room for the file's text: what the values hold and a line around each; the writer's
// references make it longer only where a value needs them.
std::size_t expectedTextBytes (const juce::StringPairArray& values)
{
    std::size_t bytes = 64;

    for (int i = 0; i < values.size(); ++i)
        bytes += values.getAllKeys()[i].getNumBytesAsUTF8() + values.getAllValues()[i].getNumBytesAsUTF8() + 32;

    return bytes;
}

constexpr const char* settingsRootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";
} // namespace

bool isStoredAsElements (const juce::String& value)
{
    return value.trimStart().startsWithChar ('<');
}

bool hasStorableElements (const juce::String& value)
{
    const auto* text = value.toRawUTF8();
    const auto numBytes = value.getNumBytesAsUTF8();
    const auto root = rootNameOf (text, numBytes);

    return ! root.empty() && hasSavedXmlShape (text, numBytes, root.c_str(), XmlText::whiteSpaceOnly);
}

bool isStorableAsAttribute (const juce::String& text)
{
    // Read as the writer reads it, a character at a time.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! isXmlCharacter (p.getAndAdvance()))
            return false;

    return true;
}

juce::MemoryBlock writtenSettingsText (const juce::StringPairArray& values)
{
    juce::XmlElement document (settingsRootTag);

    for (int i = 0; i < values.size(); ++i)
    {
        const auto& value = values.getAllValues()[i];
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, values.getAllKeys()[i]);

        if (! isStoredAsElements (value))
        {
            element->setAttribute (valueAttribute, value);
            continue;
        }

        if (! hasStorableElements (value))
            return {};

        // The framework stores the value as elements exactly when its parser gives one.
        if (auto parsed = juce::parseXML (value))
            element->addChildElement (parsed.release());
        else
            element->setAttribute (valueAttribute, value);
    }

    // Grown a megabyte at a time, a large file's stream would be copied over and over.
    juce::MemoryOutputStream out (expectedTextBytes (values));
    document.writeTo (out, {});
    return out.getMemoryBlock();
}
} // namespace KelvarisLum
