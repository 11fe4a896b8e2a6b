#include "StateBlockReader.h"

#include "XmlShape.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace KelvarisLum
{
namespace
{
constexpr std::uint32_t binaryXmlMagic = 0x21324356u;
constexpr int headerBytes = 8;
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || (std::size_t) sizeInBytes > maxStateBlockBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto statedLength = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (statedLength <= 0)
        return {};

    // A stated length beyond the data present is cut to what is there, and the text ends at
    // its first zero byte, as the framework's own reader has always read it. Exactly the
    // bytes that are decoded are checked.
    const auto* text = bytes + headerBytes;
    const auto available = (std::size_t) std::min (sizeInBytes - headerBytes, (int) statedLength);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textBytes = zero != nullptr ? (std::size_t) (zero - text) : available;

    // The framework's parser recurses once a level, loops for ever on some processing
    // instructions and reads past a reference cut short; it only ever sees a text of the
    // shape our own writers give.
    if (! hasSavedXmlShape (text, textBytes, stateTreeType))
        return {};

    auto root = juce::XmlDocument (juce::String::fromUTF8 (text, (int) textBytes)).getDocumentElement();

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (stateTreeType))
        return {};

    return root;
}
} // namespace KelvarisLum
