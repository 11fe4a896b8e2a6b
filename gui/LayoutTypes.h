#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace GuiSystem
{
/** A size as a kind and a value: "auto", pixels, fractions (grid tracks) or percent. */
struct SizeValue
{
    enum class Kind : int
    {
        none = 0,
        automatic = 1,
        pixels = 2,
        fraction = 3,
        percent = 4
    };

    Kind kind = Kind::none;
    float value = 0.0f;
};

/** Four sides, for padding and margin. */
struct EdgeSize
{
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;
};

/** One node of the layout tree; children are held by value. */
struct LayoutNode
{
    enum class Type : int
    {
        grid = 0,
        flex = 1,
        component = 2,
        spacer = 3
    };

    Type type = Type::component;
    juce::String id;
    juce::String componentId;
    juce::String area;
    juce::String style;
    bool visible = true;
    EdgeSize padding;
    EdgeSize margin;
    float gap = 0.0f;
    int order = 0;
    SizeValue width;
    SizeValue height;
    SizeValue minWidth;
    SizeValue minHeight;
    SizeValue maxWidth;
    SizeValue maxHeight;
    SizeValue basis;
    float grow = 0.0f;
    float shrink = 1.0f;
    juce::String direction { "row" };
    juce::String wrap { "none" };
    juce::String justifyContent { "start" };
    juce::String alignItems { "stretch" };
    juce::String justifySelf { "stretch" };
    juce::String alignSelf { "stretch" };
    std::vector<SizeValue> columns;
    std::vector<SizeValue> rows;
    juce::StringArray areas;
    std::vector<LayoutNode> children;
};

/** What one layout pass placed. */
struct LayoutResult
{
    std::set<std::string> placedComponents;
    std::map<std::string, juce::Rectangle<int>> nodeBounds;
};

using ComponentMap = std::map<std::string, juce::Component*>;

/** Lays the tree out into the rectangle, positioning the mapped components. */
LayoutResult applyLayout (const LayoutNode& root, juce::Rectangle<int> bounds, const ComponentMap& components);
} // namespace GuiSystem
