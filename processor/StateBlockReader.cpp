#include "StateBlockReader.h"

#include "XmlShape.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace KelvarisLum
{
namespace
{
constexpr std::uint32_t binaryXmlMagic = 0x21324356u;
constexpr int headerBytes = 8;
// A saved node list holds one node for each of the processor's slots at most.
constexpr int maxNodesWritten = 32;

bool hasTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

int countElements (const juce::XmlElement& element)
{
    int count = 1;

    for (auto* child : element.getChildIterator())
        count += child->isTextElement() ? 0 : countElements (*child);

    return count;
}

int attributesOnceWritten (const juce::XmlElement& element, const char* addedName)
{
    return element.getNumAttributes() + (element.hasAttribute (addedName) ? 0 : 1);
}

// The child that the parameter tree will take for the parameter of this id.
const juce::XmlElement* firstKeptChildNamed (const juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildIterator())
        if (! hasTag (*child, "Nodes") && child->compareAttribute ("id", id))
            return child;

    return nullptr;
}

// The state a block restores, saved again, within the shape's limits.
bool leavesRoomForSaving (const juce::XmlElement& root, const juce::StringArray& parameterIds)
{
    if (attributesOnceWritten (root, "selectedNode") > maxXmlAttributes)
        return false;

    // The root and the one node list the save writes in place of the block's.
    auto elements = 1 + 1 + maxNodesWritten;

    for (auto* child : root.getChildIterator())
        if (! child->isTextElement() && ! hasTag (*child, "Nodes"))
            elements += countElements (*child);

    for (const auto& id : parameterIds)
    {
        if (const auto* named = firstKeptChildNamed (root, id))
        {
            if (attributesOnceWritten (*named, "value") > maxXmlAttributes)
                return false;
        }
        else
        {
            ++elements;
        }
    }

    return elements <= maxXmlElements;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes, const juce::StringArray& parameterIds)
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
    // instructions, reads past a reference cut short and copies a value whole for every
    // reference in it; it only ever sees a text of the shape our own writers and a person
    // editing a preset give.
    if (! hasSavedXmlShape (text, textBytes, stateTreeType))
        return {};

    auto root = juce::XmlDocument (juce::String::fromUTF8 (text, (int) textBytes)).getDocumentElement();

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (stateTreeType) || ! leavesRoomForSaving (*root, parameterIds))
        return {};

    return root;
}

juce::StringArray parameterIdsOf (const juce::AudioProcessor& processor)
{
    juce::StringArray ids;

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->paramID);

    return ids;
}
} // namespace KelvarisLum
