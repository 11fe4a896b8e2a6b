/*
 * Reads one JSON layout node into a LayoutNode, and through readChildren calling back into
 * parseLayoutNode, the whole tree below it. Unknown keys are warned about first. Fields are then
 * read in a fixed order, stopping at the first failure with error set to a dotted path such as
 * "root.children[1].gap". Besides filling the node, it writes label, accent, justification,
 * visibility and pixel sizes into matching GuiConfig component entries. Absent keys leave existing
 * values in place.
 */
#include "LayoutNodeReader.h"

#include "JsonReading.h"
#include "NodeValueReading.h"

namespace KelvarisLum::detail
{
namespace
{
using GuiSystem::EdgeSize;
using GuiSystem::LayoutNode;
using GuiSystem::SizeValue;

const KeySet& nodeKeys()
{
    // Built once on first use; it also lists the text keys read by applyComponentText and "hint",
    // so those draw no unknown-key warning.
    static const KeySet keys {
        "type", "id", "componentId", "area", "style", "visible", "padding", "margin", "gap", "order",
        "width", "height", "minWidth", "minHeight", "maxWidth", "maxHeight", "basis", "grow", "shrink",
        "direction", "wrap", "justifyContent", "alignItems", "justifySelf", "alignSelf",
        "columns", "rows", "areas", "children",
        "label", "text", "accent", "textAlign", "justification", "hint"
    };

    return keys;
}

juce::String elementPath (const juce::String& path, int index)
{
    return path + "[" + juce::String (index) + "]";
}

bool readSize (const juce::DynamicObject& object, const char* key, SizeValue& out,
               juce::String& error, const juce::String& nodePath)
{
    if (! hasProperty (object, key))
        return true;

    return parseSizeValue (getProperty (object, key), out, error, pathFor (nodePath, key));
}

bool readEdge (const juce::DynamicObject& object, const char* key, EdgeSize& out,
               juce::String& error, const juce::String& nodePath)
{
    if (! hasProperty (object, key))
        return true;

    return parseEdgeValue (getProperty (object, key), out, error, pathFor (nodePath, key));
}

bool readTrackList (const juce::DynamicObject& object, const char* key, std::vector<SizeValue>& tracks,
                    juce::String& error, const juce::String& nodePath)
{
    if (! hasProperty (object, key))
        return true;

    const auto path = pathFor (nodePath, key);
    const auto value = getProperty (object, key);

    if (! value.isArray())
    {
        error = path + " must be an array";
        return false;
    }

    // Cleared only once the value is known to be an array, so an empty array replaces existing
    // tracks with none. A bad element stops the read with the elements before it already stored.
    tracks.clear();

    for (int i = 0; i < value.size(); ++i)
    {
        SizeValue track;

        if (! parseSizeValue (value[i], track, error, elementPath (path, i)))
            return false;

        tracks.push_back (track);
    }

    return true;
}

bool readAreas (const juce::DynamicObject& object, juce::StringArray& areas,
                juce::String& error, const juce::String& nodePath)
{
    if (! hasProperty (object, "areas"))
        return true;

    const auto value = getProperty (object, "areas");

    if (! value.isArray())
    {
        error = nodePath + ".areas must be an array of strings";
        return false;
    }

    // The previous areas are dropped here; on a non-string element, those read before it remain.
    areas.clear();

    for (int i = 0; i < value.size(); ++i)
    {
        if (! value[i].isString())
        {
            error = nodePath + ".areas[" + juce::String (i) + "] must be a string";
            return false;
        }

        areas.add (value[i].toString());
    }

    return true;
}

bool readChildren (const juce::DynamicObject& object, LayoutNode& node, GuiConfig& config,
                   juce::String& error, juce::StringArray& warnings, const juce::String& nodePath)
{
    if (! hasProperty (object, "children"))
        return true;

    const auto value = getProperty (object, "children");

    if (! value.isArray())
    {
        error = nodePath + ".children must be an array";
        return false;
    }

    node.children.clear();

    for (int i = 0; i < value.size(); ++i)
    {
        LayoutNode child;

        // Each child starts from a fresh LayoutNode's defaults and shares the same config and
        // warnings.
        if (! parseLayoutNode (value[i], child, config, error, warnings, nodePath + ".children[" + juce::String (i) + "]"))
            return false;

        node.children.push_back (std::move (child));
    }

    return true;
}

bool readPlainFields (const juce::DynamicObject& o, LayoutNode& node, juce::String& typeWord,
                      juce::String& error, const juce::String& p)
{
    // The && chain stops at the first failing reader, so the error names the first bad field in
    // this order, not in text order, and fields before it are already written.
    return readString (o, "type", typeWord, error, p)
        && readString (o, "id", node.id, error, p)
        && readString (o, "componentId", node.componentId, error, p)
        && readString (o, "area", node.area, error, p)
        && readString (o, "style", node.style, error, p)
        && readBool (o, "visible", node.visible, error, p)
        && readEdge (o, "padding", node.padding, error, p)
        && readEdge (o, "margin", node.margin, error, p)
        && readFloat (o, "gap", node.gap, error, p)
        && readInt (o, "order", node.order, error, p)
        && readSize (o, "width", node.width, error, p)
        && readSize (o, "height", node.height, error, p)
        && readSize (o, "minWidth", node.minWidth, error, p)
        && readSize (o, "minHeight", node.minHeight, error, p)
        && readSize (o, "maxWidth", node.maxWidth, error, p)
        && readSize (o, "maxHeight", node.maxHeight, error, p)
        && readSize (o, "basis", node.basis, error, p)
        && readFloat (o, "grow", node.grow, error, p)
        && readFloat (o, "shrink", node.shrink, error, p)
        && readString (o, "direction", node.direction, error, p)
        && readString (o, "wrap", node.wrap, error, p)
        && readString (o, "justifyContent", node.justifyContent, error, p)
        && readString (o, "alignItems", node.alignItems, error, p)
        && readString (o, "justifySelf", node.justifySelf, error, p)
        && readString (o, "alignSelf", node.alignSelf, error, p);
}

bool applyType (const juce::String& typeWord, LayoutNode& node, juce::String& error, const juce::String& path)
{
    // Case and surrounding spaces are ignored: " Grid " selects grid. An absent or empty type
    // means component.
    const auto word = typeWord.trim().toLowerCase();

    if (word == "grid")
        node.type = LayoutNode::Type::grid;
    else if (word == "flex")
        node.type = LayoutNode::Type::flex;
    else if (word == "spacer")
        node.type = LayoutNode::Type::spacer;
    else if (word == "component" || word.isEmpty())
        node.type = LayoutNode::Type::component;
    else
    {
        error = path + ".type must be grid, flex, component, or spacer";
        return false;
    }

    return true;
}

/** Writes the node's texts, accent, alignment and visibility into the entry of that id. */
bool applyComponentText (const juce::DynamicObject& o, const juce::String& entryId, bool nodeVisible,
                         GuiConfig& config, juce::String& error, const juce::String& p)
{
    const auto found = config.components.find (entryId.toStdString());

    if (found == config.components.end())
        return true;

    auto& entry = found->second;
    juce::String text;
    juce::String alignment;

    // Both pairs read into one local, so when both keys appear the later one wins: "text" over
    // "label", "justification" over "textAlign". The accent goes straight into the entry and is
    // kept even if a later read fails.
    const auto allRead = readString (o, "label", text, error, p)
                      && readString (o, "text", text, error, p)
                      && readString (o, "accent", entry.accent, error, p)
                      && readString (o, "textAlign", alignment, error, p)
                      && readString (o, "justification", alignment, error, p);

    if (! allRead)
        return false;

    // Keyed on presence rather than content, so an empty label string clears the entry's label,
    // while an empty alignment leaves the justification as it was.
    if (hasProperty (o, "label") || hasProperty (o, "text"))
        entry.label = text;

    if (alignment.isNotEmpty())
        entry.justification = justificationFor (alignment);

    entry.visible = nodeVisible;
    return true;
}

void copyPixelSizes (const LayoutNode& node, GuiConfig& config)
{
    const auto found = config.components.find (node.componentId.toStdString());

    if (found == config.components.end())
        return;

    // Only pixel sizes reach the entry; percent, auto and fraction sizes leave its width and
    // height untouched. Example: width 99.6 stores 100.
    if (node.width.kind == SizeValue::Kind::pixels)
        found->second.width = roundHalfEven ((double) node.width.value);

    if (node.height.kind == SizeValue::Kind::pixels)
        found->second.height = roundHalfEven ((double) node.height.value);
}

bool readComponentNode (const juce::DynamicObject& o, LayoutNode& node, GuiConfig& config,
                        juce::String& error, const juce::String& p)
{
    if (node.componentId.isEmpty())
        node.componentId = node.id;

    // The id must be among the known component ids even when the config has no entry for it.
    if (knownComponentIds().count (node.componentId.toStdString()) == 0)
    {
        error = p + ".componentId is unknown: " + node.componentId;
        return false;
    }

    if (! applyComponentText (o, node.componentId, node.visible, config, error, p))
        return false;

    copyPixelSizes (node, config);
    return true;
}
} // namespace

bool parseLayoutNode (const juce::var& value, LayoutNode& node, GuiConfig& config,
                      juce::String& error, juce::StringArray& warnings, const juce::String& path)
{
    auto* object = asObject (value);

    if (object == nullptr)
    {
        error = path + " must be an object";
        return false;
    }

    const auto& o = *object;
    // Warnings are added before any reading, so they stay in the list even when this node then
    // fails.
    warnUnknown (o, path, nodeKeys(), warnings);

    juce::String typeWord;

    if (! readPlainFields (o, node, typeWord, error, path) || ! applyType (typeWord, node, error, path))
        return false;

    // Any node with an id, container or component, can carry texts for the config entry of that
    // id.
    if (node.id.isNotEmpty() && ! applyComponentText (o, node.id, node.visible, config, error, path))
        return false;

    // Only a node with id "rightPanel" reads hint; on other nodes the key is accepted by nodeKeys
    // and otherwise ignored.
    if (node.id == "rightPanel" && hasProperty (o, "hint"))
    {
        juce::String hint;

        if (! readString (o, "hint", hint, error, path))
            return false;

        // The hint line is an entry of its own; only the right panel carries one.
        const auto hintEntry = config.components.find ("rightPanelHint");

        if (hintEntry != config.components.end())
            hintEntry->second.label = hint;
    }

    // For a component node, componentId is filled and validated, its entry gets the texts, and
    // pixel sizes are copied.
    if (node.type == LayoutNode::Type::component && ! readComponentNode (o, node, config, error, path))
        return false;

    // Track lists, areas and children are read for every node type, component and spacer included.
    return readTrackList (o, "columns", node.columns, error, path)
        && readTrackList (o, "rows", node.rows, error, path)
        && readAreas (o, node.areas, error, path)
        && readChildren (o, node, config, error, warnings, path);
}
} // namespace KelvarisLum::detail
