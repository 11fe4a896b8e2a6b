#pragma once

#include "gui/LayoutTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace juce
{
// Readable rectangles in failure messages.
template <typename ValueType>
void PrintTo (const Rectangle<ValueType>& rectangle, std::ostream* stream)
{
    *stream << "(" << rectangle.toString() << ")";
}
} // namespace juce

namespace LayoutTestSupport
{
using GuiSystem::LayoutNode;
using GuiSystem::SizeValue;
using Rect = juce::Rectangle<int>;

inline SizeValue px (float value) { return { SizeValue::Kind::pixels, value }; }
inline SizeValue fr (float value) { return { SizeValue::Kind::fraction, value }; }
inline SizeValue percent (float value) { return { SizeValue::Kind::percent, value }; }
inline SizeValue autoSize() { return { SizeValue::Kind::automatic, 0.0f }; }
inline SizeValue unset() { return {}; }

inline LayoutNode makeNode (LayoutNode::Type type, const juce::String& id = {})
{
    LayoutNode node;
    node.type = type;
    node.id = id;
    return node;
}

inline LayoutNode componentNode (const juce::String& id) { return makeNode (LayoutNode::Type::component, id); }
inline LayoutNode gridNode (const juce::String& id = {}) { return makeNode (LayoutNode::Type::grid, id); }

inline LayoutNode flexNode (const juce::String& direction, const juce::String& id = {})
{
    auto node = makeNode (LayoutNode::Type::flex, id);
    node.direction = direction;
    return node;
}

/** A child of fixed pixel size; a size of 0 or less stays unset. */
inline LayoutNode sizedChild (float width, float height)
{
    auto node = componentNode ({});

    if (width > 0.0f)
        node.width = px (width);

    if (height > 0.0f)
        node.height = px (height);

    return node;
}

inline LayoutNode withChildren (LayoutNode container, std::vector<LayoutNode> children)
{
    container.children = std::move (children);
    return container;
}

/** Where the helpers below put their area: away from (0, 0), so that a lost or doubled
    offset shows in every case, and even, so that half pixels round as they would at (0, 0). */
inline const juce::Point<int> origin { 20, 30 };

/** Lays the container out at `origin` and gives each child's rectangle relative to it, in
    child order. Children without an id are named "c0", "c1", ... by position. */
inline std::vector<Rect> layOutChildren (LayoutNode container, int width, int height)
{
    for (size_t i = 0; i < container.children.size(); ++i)
        if (container.children[i].id.isEmpty())
            container.children[i].id = "c" + juce::String ((int) i);

    const auto result = GuiSystem::applyLayout (container, { origin.x, origin.y, width, height }, {});

    std::vector<Rect> rectangles;

    for (const auto& child : container.children)
    {
        const auto found = result.nodeBounds.find (child.id.toStdString());

        if (found == result.nodeBounds.end())
        {
            ADD_FAILURE() << "no rectangle recorded for child " << child.id;
            rectangles.push_back ({});
            continue;
        }

        rectangles.push_back (found->second - origin);
    }

    return rectangles;
}

/** Plain components by id and the map the layout engine reads; ids given as null get a
    null entry. */
class ComponentSet
{
public:
    ComponentSet (std::vector<std::string> ids, std::vector<std::string> nullIds = {})
    {
        for (const auto& id : ids)
        {
            owned[id] = std::make_unique<juce::Component>();
            components[id] = owned[id].get();
        }

        for (const auto& id : nullIds)
            components[id] = nullptr;
    }

    juce::Component& operator[] (const std::string& id) { return *owned.at (id); }
    const GuiSystem::ComponentMap& map() const { return components; }

    /** Gives every component the same recognisable bounds, to see which ones a pass moved. */
    void markAll (Rect bounds)
    {
        for (auto& entry : owned)
            entry.second->setBounds (bounds);
    }

private:
    std::map<std::string, std::unique_ptr<juce::Component>> owned;
    GuiSystem::ComponentMap components;
};

/** The framework's GUI state for the lifetime of a test. */
template <typename Base = ::testing::Test>
class GuiTest : public Base
{
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace LayoutTestSupport
