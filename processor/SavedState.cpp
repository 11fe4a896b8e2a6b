#include "PluginProcessor.h"

#include "StateBlockReader.h"
#include "StateNumbers.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace
{
const char* const kNodesTag = "Nodes";
const char* const kNodeTag = "Node";
const juce::Identifier kSelectedNodeAttribute { "selectedNode" };
const juce::Identifier kIndexAttribute { "index" };
const juce::Identifier kFrequencyAttribute { "frequencyHz" };
const juce::Identifier kGainAttribute { "gainDb" };
const juce::Identifier kValueAttribute { "value" };
const juce::Identifier kIdAttribute { "id" };

bool hasTagIgnoringCase (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

bool isFiniteFloat (double value)
{
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
}

// A stored number that is absent or not a number counts as missing. Infinity is a number out
// of range like any other, and is limited.
bool readNumberAttribute (const juce::XmlElement& element, const juce::Identifier& name, double& value)
{
    if (! element.hasAttribute (name.toString()))
        return false;

    value = KelvarisLum::StateNumbers::readDouble (element.getStringAttribute (name));
    return ! std::isnan (value);
}

// Nothing when the attribute is absent or its number lies outside the int range.
std::optional<int> readIntAttribute (const juce::XmlElement& element, const juce::Identifier& name)
{
    if (! element.hasAttribute (name.toString()))
        return std::nullopt;

    return KelvarisLum::StateNumbers::readInt (element.getStringAttribute (name));
}

Node readNode (const juce::XmlElement& element, double sampleRate)
{
    double frequency = 440.0;
    double gain = 0.0;

    if (! readNumberAttribute (element, kFrequencyAttribute, frequency))
        frequency = 440.0;

    if (! readNumberAttribute (element, kGainAttribute, gain))
        gain = 0.0;

    // Limited in double first so that no value outside the float range is converted.
    const auto hz = (float) juce::jlimit (-1.0e6, 1.0e6, frequency);
    const auto db = (float) juce::jlimit (-24.0, 24.0, gain);

    return { true, KelvarisLumAudioProcessor::clampNodeFrequency (hz, sampleRate), db };
}

juce::XmlElement* findFirstChildIgnoringCase (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child : parent.getChildIterator())
        if (hasTagIgnoringCase (*child, tag))
            return child;

    return nullptr;
}

// Keeps only the children for which keep() holds, in their order. The framework removes a
// child by walking its list from the start, which costs the square of the count over a long
// list; here each child comes off the front in one step and each kept one goes back onto the
// front.
template <typename Keep>
void keepChildren (juce::XmlElement& parent, Keep keep)
{
    std::vector<juce::XmlElement*> kept;

    while (auto* child = parent.getFirstChildElement())
    {
        parent.removeChildElement (child, false);
        std::unique_ptr<juce::XmlElement> owned (child);

        if (keep (*child))
            kept.push_back (owned.release());
    }

    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        parent.prependChildElement (*it);
}

void removeNodesElements (juce::XmlElement& root)
{
    keepChildren (root, [] (const juce::XmlElement& child) { return ! hasTagIgnoringCase (child, kNodesTag); });
}

// The parameter tree hands the values to the framework's own number reader. A value that is
// not a number is replaced by the parameter's default and one beyond the float range (infinity
// among them) by the end of the parameter's range on its side, so that neither NaN nor infinity
// ever reaches the audio path; a text that reader cannot take is replaced by the number it holds.
void makeParameterValuesPlayable (juce::XmlElement& root, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* child : root.getChildIterator())
    {
        if (! child->hasAttribute (kValueAttribute.toString()))
            continue;

        const auto text = child->getStringAttribute (kValueAttribute);
        const auto value = KelvarisLum::StateNumbers::readDouble (text);

        if (isFiniteFloat (value))
        {
            if (! KelvarisLum::StateNumbers::isSafeForFramework (text))
                child->setAttribute (kValueAttribute, value);
        }
        else if (auto* parameter = parameters.getParameter (child->getStringAttribute (kIdAttribute)))
        {
            const auto normalised = std::isnan (value) ? parameter->getDefaultValue() : (value > 0.0 ? 1.0f : 0.0f);
            child->setAttribute (kValueAttribute, (double) parameter->convertFrom0to1 (normalised));
        }
        else
        {
            child->removeAttribute (kValueAttribute);
        }
    }
}

// Readers take the first of repeated attributes, but a value tree written out keeps the last;
// only the first is kept so that what plays is what is saved. Each attribute is taken off the
// front of the element's list in one step (looking one up by its index walks the list from its
// start); the ones kept, at most 64, are set again.
void removeRepeatedAttributes (juce::XmlElement& element)
{
    std::vector<std::pair<juce::Identifier, juce::String>> firstOccurrences;
    std::set<juce::String> seen;

    for (auto name = element.getAttributeName (0); name.isNotEmpty(); name = element.getAttributeName (0))
    {
        const juce::Identifier identifier (name);

        if (seen.insert (name).second)
            firstOccurrences.emplace_back (identifier, element.getAttributeValue (0));

        element.removeAttribute (identifier);
    }

    for (const auto& [name, value] : firstOccurrences)
        element.setAttribute (name, value);

    for (auto* child : element.getChildIterator())
        removeRepeatedAttributes (*child);
}

// A value tree has no text content: text between the elements is dropped.
void removeTextElements (juce::XmlElement& element)
{
    keepChildren (element, [] (const juce::XmlElement& child) { return ! child.isTextElement(); });

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}
} // namespace

void KelvarisLumAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto tree = parameters.copyState();
    auto xml = tree.createXml();

    if (xml == nullptr)
        return;

    // The parameter tree never keeps a node list, but a saved block must hold exactly one.
    removeNodesElements (*xml);
    auto* nodesElement = xml->createNewChildElement (kNodesTag);

    NodeArray table;
    int selection = -1;

    {
        const juce::SpinLock::ScopedLockType lock (nodeLock);
        table = nodes;
        selection = selectedNode;
    }

    for (int slot = 0; slot < kMaxNodes; ++slot)
    {
        const auto& node = table[(size_t) slot];

        if (! node.active)
            continue;

        auto* element = nodesElement->createNewChildElement (kNodeTag);
        element->setAttribute (kIndexAttribute, slot);
        element->setAttribute (kFrequencyAttribute, (double) node.frequencyHz);
        element->setAttribute (kGainAttribute, (double) node.gainDb);
    }

    xml->setAttribute (kSelectedNodeAttribute, selection);
    copyXmlToBinary (*xml, destData);
}

void KelvarisLumAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool KelvarisLumAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    auto root = KelvarisLum::readStateBlock (data, sizeInBytes, KelvarisLum::parameterIdsOf (*this));

    if (root == nullptr)
        return false;

    removeRepeatedAttributes (*root);

    NodeArray table;
    table.fill (kClearedNode);
    int selection = -1;

    if (auto* nodesElement = findFirstChildIgnoringCase (*root, kNodesTag))
    {
        selection = readIntAttribute (*root, kSelectedNodeAttribute).value_or (-1);
        const auto sampleRate = getSampleRateNow();

        for (auto* child : nodesElement->getChildIterator())
        {
            if (! hasTagIgnoringCase (*child, kNodeTag))
                continue;

            const auto index = readIntAttribute (*child, kIndexAttribute);

            if (! index.has_value() || *index < 0 || *index >= kMaxNodes)
                continue;

            table[(size_t) *index] = readNode (*child, sampleRate);
        }
    }

    // Every node list goes, not only the first: one left behind would be saved again and
    // read back in place of the real nodes.
    removeNodesElements (*root);
    makeParameterValuesPlayable (*root, parameters);
    removeTextElements (*root);
    // The tree keeps its own type whatever case the block spelt it in.
    root->setTagName (parameters.state.getType().toString());

    auto restored = juce::ValueTree::fromXml (*root);

    if (! restored.isValid())
        return false;

    parameters.replaceState (restored);

    {
        const juce::SpinLock::ScopedLockType lock (nodeLock);
        nodes = table;
        selectedNode = (selection >= -1 && selection < kMaxNodes) ? selection : -1;
    }

    return true;
}
