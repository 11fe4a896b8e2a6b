#include "StateBlockReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace KelvarisLum
{
namespace
{
constexpr std::uint32_t binaryXmlMagic = 0x21324356u;
constexpr int headerBytes = 8;
// The one spelling the framework's reader takes for a document type declaration.
constexpr const char* documentTypeStart = "<!DOCTYPE";

bool isContinuation (unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The bytes that form one whole, well-formed sequence starting at `bytes`, 0 when none does.
std::size_t sequenceLength (const unsigned char* bytes, std::size_t available)
{
    const auto lead = bytes[0];

    if (lead < 0x80)
        return 1;

    // The second byte's range rules out overlong forms (after 0xe0 and 0xf0), surrogates
    // (after 0xed) and code points above U+10FFFF (after 0xf4).
    std::size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    else
        return 0;

    if (lead == 0xe0)
        secondLow = 0xa0;
    else if (lead == 0xed)
        secondHigh = 0x9f;
    else if (lead == 0xf0)
        secondLow = 0x90;
    else if (lead == 0xf4)
        secondHigh = 0x8f;

    if (available < length || bytes[1] < secondLow || bytes[1] > secondHigh)
        return 0;

    for (std::size_t i = 2; i < length; ++i)
        if (! isContinuation (bytes[i]))
            return 0;

    return length;
}
} // namespace

bool isStrictUtf8 (const char* text, std::size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (std::size_t position = 0; position < numBytes;)
    {
        const auto length = sequenceLength (bytes + position, numBytes - position);

        if (length == 0)
            return false;

        position += length;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto statedLength = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (statedLength <= 0)
        return {};

    // A stated length beyond the data present is cut to what is there, and the text ends at
    // its first zero byte, as the framework's own reader has always read it. Exactly the
    // bytes that are decoded are checked: the framework's decoder reads past the end of a
    // sequence cut short.
    const auto* text = bytes + headerBytes;
    const auto available = (std::size_t) std::min (sizeInBytes - headerBytes, (int) statedLength);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textBytes = zero != nullptr ? (std::size_t) (zero - text) : available;

    if (textBytes == 0 || ! isStrictUtf8 (text, textBytes))
        return {};

    const auto document = juce::String::fromUTF8 (text, (int) textBytes);

    // No writer of this state declares a document type, and the entities that one declares
    // can drive the framework's reader into endless recursion.
    if (document.contains (documentTypeStart))
        return {};

    auto root = juce::XmlDocument (document).getDocumentElement();

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (stateTreeType))
        return {};

    return root;
}
} // namespace KelvarisLum
