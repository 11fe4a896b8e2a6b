/*
 * Turns a tree of layout nodes into pixel rectangles and moves the mapped components there.
 * applyLayout hands the root to applyNode, which records the node's area under its id, removes
 * padding, then either sets a component's bounds or builds a framework Grid or FlexBox from the
 * children. Each child's computed float bounds are rounded and fed back into applyNode, so the
 * whole visible tree is walked depth first. The result collects node bounds by id and the keys of
 * placed components.
 */
#include "LayoutTypes.h"

#include "GridTemplateAreas.h"
#include "LayoutWords.h"

#include <limits>

namespace GuiSystem
{
namespace
{
// Declared ahead because the grid and flex layouts below call back into it for their children.
void applyNode (const LayoutNode& node, juce::Rectangle<int> area, const ComponentMap& components, LayoutResult& result);

bool fitsInInt (juce::int64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

/** The area inside the node's padding; the whole area when the padding leaves no room
    (or would leave the integer range). */
juce::Rectangle<int> innerArea (const EdgeSize& padding, juce::Rectangle<int> area)
{
    // Worked in 64 bits so padding cannot overflow int. Example: width 100 with left 10 and right
    // 20 gives max(0, 80) - 10 = 70; left and right of 60 each give max(0, 40) - 60 = -20, so the
    // whole area is kept.
    const auto width = juce::jmax ((juce::int64) 0, (juce::int64) area.getWidth() - padding.right) - padding.left;
    const auto height = juce::jmax ((juce::int64) 0, (juce::int64) area.getHeight() - padding.top) - padding.bottom;
    const auto x = (juce::int64) area.getX() + padding.left;
    const auto y = (juce::int64) area.getY() + padding.top;

    if (width < 1 || height < 1 || ! fitsInInt (width) || ! fitsInInt (height) || ! fitsInInt (x) || ! fitsInInt (y))
        return area;

    return { (int) x, (int) y, (int) width, (int) height };
}

/** An item's computed float bounds as a child area: each coordinate rounded on its own. */
juce::Rectangle<int> childArea (juce::Rectangle<float> bounds)
{
    // Example: x 10.4 with width 20.4 becomes x 10 and width 20, though the float right edge 30.8
    // would round to 31, so neighbouring items can end a pixel apart or overlap.
    return { juce::roundToInt (bounds.getX()),
             juce::roundToInt (bounds.getY()),
             juce::roundToInt (bounds.getWidth()),
             juce::roundToInt (bounds.getHeight()) };
}

float percentOf (float percent, int base)
{
    return percent * (float) base / 100.0f;
}

/** An item width, height or limit; `unset` is the framework's own default for that field. */
float itemSize (const SizeValue& size, int base, float unset)
{
    switch (size.kind)
    {
        case SizeValue::Kind::pixels:    return size.value;
        case SizeValue::Kind::percent:   return percentOf (size.value, base);
        case SizeValue::Kind::automatic: return (float) juce::FlexItem::autoValue;
        case SizeValue::Kind::none:
        case SizeValue::Kind::fraction:  break;
    }

    // Fractions and unset sizes keep whatever default the item already held, since setItemSizes
    // passes the item's current field as unset.
    return unset;
}

float flexBasis (const SizeValue& basis, int mainSize)
{
    switch (basis.kind)
    {
        case SizeValue::Kind::pixels:    return basis.value;
        case SizeValue::Kind::percent:   return percentOf (basis.value, mainSize);
        case SizeValue::Kind::automatic: return (float) juce::FlexItem::autoValue;
        case SizeValue::Kind::none:
        case SizeValue::Kind::fraction:  break;
    }

    // Unset and fraction bases become 0 rather than the item's default.
    return 0.0f;
}

juce::Grid::TrackInfo gridTrack (const SizeValue& size, int base)
{
    using Track = juce::Grid::TrackInfo;

    switch (size.kind)
    {
        case SizeValue::Kind::pixels:    return Track (juce::Grid::Px (size.value));
        case SizeValue::Kind::percent:   return Track (juce::Grid::Px (percentOf (size.value, base)));
        // Fractions round to whole shares of at least one: 0.4 gives 1fr and 2.6 gives 3fr.
        // Percent tracks are resolved to pixels against the inner width or height.
        case SizeValue::Kind::fraction:  return Track (juce::Grid::Fr (juce::jmax (1, juce::roundToInt (size.value))));
        case SizeValue::Kind::automatic:
        case SizeValue::Kind::none:      break;
    }

    return Track();
}

void addTracks (juce::Array<juce::Grid::TrackInfo>& tracks, const std::vector<SizeValue>& sizes, int base)
{
    for (const auto& size : sizes)
        tracks.add (gridTrack (size, base));

    // A node with no sizes listed still gets one 1fr track, so its children have a cell to occupy.
    if (tracks.isEmpty())
        tracks.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
}

/** Sizes, limits and margin shared by grid and flex items. */
template <typename Item>
void setItemSizes (Item& item, const LayoutNode& child, juce::Rectangle<int> inner)
{
    const auto width = inner.getWidth();
    const auto height = inner.getHeight();

    item.width = itemSize (child.width, width, item.width);
    item.minWidth = itemSize (child.minWidth, width, item.minWidth);
    item.maxWidth = itemSize (child.maxWidth, width, item.maxWidth);
    item.height = itemSize (child.height, height, item.height);
    item.minHeight = itemSize (child.minHeight, height, item.minHeight);
    item.maxHeight = itemSize (child.maxHeight, height, item.maxHeight);

    item.margin.left = (float) child.margin.left;
    item.margin.right = (float) child.margin.right;
    item.margin.top = (float) child.margin.top;
    item.margin.bottom = (float) child.margin.bottom;
}

void layOutGrid (const LayoutNode& node, juce::Rectangle<int> inner, const ComponentMap& components, LayoutResult& result)
{
    juce::Grid grid;
    grid.setGap (juce::Grid::Px (node.gap));
    addTracks (grid.templateColumns, node.columns, inner.getWidth());
    addTracks (grid.templateRows, node.rows, inner.getHeight());
    grid.templateAreas = node.areas;

    for (const auto& child : node.children)
    {
        juce::GridItem item;

        // A child names an area only when the template defines it; otherwise the item is left to
        // the grid's own placement.
        if (templateHoldsArea (node.areas, child.area))
            item.area = child.area;

        item.order = child.order;
        item.justifySelf = LayoutWords::gridJustifySelf (child.justifySelf);
        item.alignSelf = LayoutWords::gridAlignSelf (child.alignSelf);
        setItemSizes (item, child, inner);
        grid.items.add (item);
    }

    grid.performLayout (inner);

    // Items were added in child order, so index i of grid.items still belongs to node.children[i].
    // Invisible children also took part in the layout; applyNode just skips them afterwards.
    for (size_t i = 0; i < node.children.size(); ++i)
        applyNode (node.children[i], childArea (grid.items.getReference ((int) i).currentBounds), components, result);
}

void layOutFlex (const LayoutNode& node, juce::Rectangle<int> inner, const ComponentMap& components, LayoutResult& result)
{
    juce::FlexBox box;
    box.flexDirection = LayoutWords::flexDirection (node.direction);
    box.flexWrap = LayoutWords::flexWrap (node.wrap);
    box.justifyContent = LayoutWords::flexJustifyContent (node.justifyContent);
    box.alignItems = LayoutWords::flexAlignItems (node.alignItems);

    const auto horizontal = box.flexDirection == juce::FlexBox::Direction::row
                         || box.flexDirection == juce::FlexBox::Direction::rowReverse;
    const auto mainSize = horizontal ? inner.getWidth() : inner.getHeight();
    const auto lastChild = node.children.size() - 1;

    for (size_t i = 0; i < node.children.size(); ++i)
    {
        const auto& child = node.children[i];
        juce::FlexItem item;
        item.order = child.order;
        item.flexGrow = child.grow;
        item.flexShrink = child.shrink;
        item.flexBasis = flexBasis (child.basis, mainSize);
        setItemSizes (item, child, inner);

        // The gap follows the children as written, whatever their order says.
        if (node.gap > 0.0f && i != lastChild)
            (horizontal ? item.margin.right : item.margin.bottom) += node.gap;

        box.items.add (item);
    }

    box.performLayout (inner.toFloat());

    for (size_t i = 0; i < node.children.size(); ++i)
        applyNode (node.children[i], childArea (box.items.getReference ((int) i).currentBounds), components, result);
}

void placeComponent (const LayoutNode& node, juce::Rectangle<int> inner, const ComponentMap& components, LayoutResult& result)
{
    // The component key is componentId when set, else the node id; a missing or null mapping
    // leaves nothing placed and nothing recorded.
    const auto key = (node.componentId.isNotEmpty() ? node.componentId : node.id).toStdString();
    const auto found = components.find (key);

    if (found == components.end() || found->second == nullptr)
        return;

    // The component gets the padded area, not the area it was given.
    found->second->setBounds (inner);
    result.placedComponents.insert (key);
}

void applyNode (const LayoutNode& node, juce::Rectangle<int> area, const ComponentMap& components, LayoutResult& result)
{
    if (! node.visible)
        return;

    // The area is stored before padding is removed, and a later node with the same id overwrites
    // an earlier one. A hidden node records nothing, and none of its descendants are visited.
    if (node.id.isNotEmpty())
        result.nodeBounds[node.id.toStdString()] = area;

    const auto inner = innerArea (node.padding, area);

    switch (node.type)
    {
        case LayoutNode::Type::component: placeComponent (node, inner, components, result); break;
        case LayoutNode::Type::grid:      layOutGrid (node, inner, components, result); break;
        case LayoutNode::Type::flex:      layOutFlex (node, inner, components, result); break;
        // A spacer only takes up room and records its bounds.
        case LayoutNode::Type::spacer:    break;
    }
}
} // namespace

LayoutResult applyLayout (const LayoutNode& root, juce::Rectangle<int> bounds, const ComponentMap& components)
{
    LayoutResult result;
    applyNode (root, bounds, components, result);
    return result;
}
} // namespace GuiSystem
