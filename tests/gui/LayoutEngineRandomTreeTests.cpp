/*
 * Fuzzes the layout engine with random trees drawn from a seeded generator. RandomTreeMaker fills
 * every node field from small tables that mix valid and invalid values. collectExpected works out,
 * from the tree alone, which components a pass must place and which node ids it must record. The
 * test runs applyLayout twice on each tree and area, and requires both results to match that
 * expectation and each other.
 */
#include "LayoutTestSupport.h"
#include "support/FuzzSettings.h"

#include <random>
#include <set>

namespace
{
using namespace LayoutTestSupport;

/** Random trees full of what a hand-written description can get wrong: unknown words,
    area names the template lacks, irregular templates, negative and oversized values,
    duplicate ids, unknown and null components. */
class RandomTreeMaker
{
public:
    // The generator is seeded once, so every tree and area follows from the seed and a run repeats
    // exactly.
    explicit RandomTreeMaker (unsigned seed) : random (seed) {}

    LayoutNode makeTree() { return makeNode (0); }

    // The origin lies anywhere in -50..50 on each axis, with width 0..1500 and height 0..1000, so
    // zero-sized areas and negative offsets occur.
    juce::Rectangle<int> makeArea()
    {
        return { between (-50, 50), between (-50, 50), between (0, 1500), between (0, 1000) };
    }

private:
    std::mt19937 random;

    // Both ends are inclusive; chance(p) is true for p of the 100 equally likely values, e.g.
    // chance(85) holds in 85 draws out of 100.
    int between (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
    bool chance (int percentage) { return between (1, 100) <= percentage; }

    // A uniform choice from a fixed array; the size comes from the array type, so a table can grow
    // without changes here.
    template <typename Item, size_t size>
    const Item& pick (const Item (&items)[size])
    {
        return items[(size_t) between (0, (int) size - 1)];
    }

    // none appears twice among six kinds, so a third of sizes are unset. 3% of values are 1e9; the
    // rest are integers -20..400, halved 30% of the time, so 7 becomes 3.5 and half pixels occur.
    SizeValue makeSize()
    {
        using Kind = SizeValue::Kind;
        static const Kind kinds[] { Kind::none, Kind::none, Kind::automatic, Kind::pixels, Kind::fraction, Kind::percent };
        const auto value = chance (3) ? 1.0e9f : (float) between (-20, 400) / (chance (30) ? 2.0f : 1.0f);
        return { pick (kinds), value };
    }

    std::vector<SizeValue> makeTracks()
    {
        std::vector<SizeValue> tracks ((size_t) between (0, 4));

        for (auto& track : tracks)
            track = makeSize();

        return tracks;
    }

    // Up to three rows of one to four cells. A fifth of rows get 0..5 cells instead, giving ragged
    // templates, and a tenth are joined with double blanks; the '.' and '' cells add unnamed and
    // empty tokens.
    juce::StringArray makeAreas()
    {
        static const char* const cells[] { "a", "b", "c", ".", "" };
        juce::StringArray areas;
        const auto rows = between (0, 3);
        const auto columns = between (1, 4);

        for (int row = 0; row < rows; ++row)
        {
            juce::StringArray tokens;
            const auto rowColumns = chance (20) ? between (0, 5) : columns;

            for (int column = 0; column < rowColumns; ++column)
                tokens.add (pick (cells));

            areas.add (tokens.joinIntoString (chance (10) ? "  " : " "));
        }

        return areas;
    }

    // 5% of edge sets lie near the int limits, pushing inner areas past the integer range; the
    // rest are -20..60 per side.
    GuiSystem::EdgeSize makeEdges()
    {
        if (chance (5))
            return { -2000000000, 2000000000, -2000000000, 2000000000 };

        return { between (-20, 60), between (-20, 60), between (-20, 60), between (-20, 60) };
    }

    // Nodes above depth 3 take a type cast from 0..3 and get 0..6 children; at depth 3 every node
    // is a component leaf, so no tree goes deeper.
    LayoutNode makeNode (int depth)
    {
        // Empty ids carry three of seven weights, and 'root', 'learn' and 'clear' can recur within
        // a tree, so duplicate ids appear.
        static const char* const ids[] { "", "", "", "learn", "clear", "panel", "root" };
        static const char* const componentIds[] { "", "learn", "clear", "hold", "missing", "nothing" };
        static const char* const areaNames[] { "", "", "a", "b", "c", "zz", ".", " a", "A" };
        // One table serves all six layout words and mixes valid, misspelt, padded, wrong-axis and
        // empty words.
        static const char* const words[] { "row", "column", "row-reverse", "columnreverse", "wrap", "wrap-reverse",
                                           "start", "end", "center", "centre", "space-between", "spacearound",
                                           "left", "right", "top", "bottom", "stretch", " END ", "bogus", "" };

        LayoutNode node;
        node.type = depth < 3 ? (LayoutNode::Type) between (0, 3) : LayoutNode::Type::component;
        node.id = pick (ids);
        node.componentId = pick (componentIds);
        node.area = pick (areaNames);
        node.visible = chance (85);
        node.padding = chance (40) ? makeEdges() : GuiSystem::EdgeSize {};
        node.margin = chance (30) ? makeEdges() : GuiSystem::EdgeSize {};
        node.gap = (float) between (-5, 20);
        node.order = between (-2, 2);
        node.width = makeSize();
        node.height = makeSize();
        node.minWidth = chance (20) ? makeSize() : SizeValue {};
        node.minHeight = chance (20) ? makeSize() : SizeValue {};
        node.maxWidth = chance (20) ? makeSize() : SizeValue {};
        node.maxHeight = chance (20) ? makeSize() : SizeValue {};
        node.basis = chance (30) ? makeSize() : SizeValue {};
        node.grow = (float) between (0, 3);
        node.shrink = (float) between (0, 3);
        node.direction = pick (words);
        node.wrap = pick (words);
        node.justifyContent = pick (words);
        node.alignItems = pick (words);
        node.justifySelf = pick (words);
        node.alignSelf = pick (words);
        node.columns = makeTracks();
        node.rows = makeTracks();
        node.areas = makeAreas();

        if (depth < 3)
            for (auto count = between (0, 6); --count >= 0;)
                node.children.push_back (makeNode (depth + 1));

        return node;
    }
};

/** What any pass must place and record, worked out from the tree alone. */
void collectExpected (const LayoutNode& node, const GuiSystem::ComponentMap& components,
                      std::set<std::string>& placed, std::set<std::string>& recorded)
{
    // An invisible node records nothing, and its whole subtree is skipped.
    if (! node.visible)
        return;

    if (node.id.isNotEmpty())
        recorded.insert (node.id.toStdString());

    if (node.type == LayoutNode::Type::component)
    {
        // componentId is the key when set, otherwise id; a key missing from the map or mapped to
        // null is not placed.
        const auto key = (node.componentId.isNotEmpty() ? node.componentId : node.id).toStdString();
        const auto found = components.find (key);

        if (found != components.end() && found->second != nullptr)
            placed.insert (key);
    }

    // Only grid and flex nodes recurse, so component and spacer nodes act as leaves whatever
    // children they hold.
    if (node.type == LayoutNode::Type::grid || node.type == LayoutNode::Type::flex)
        for (const auto& child : node.children)
            collectExpected (child, components, placed, recorded);
}

class LayoutEngineRandomTrees : public GuiTest<>
{
};

TEST_F (LayoutEngineRandomTrees, EveryTreeIsLaidOutCompletelyAndTheSameEachTime)
{
    // Three real components plus 'nothing', the key the null-component cases use.
    ComponentSet components { { "learn", "clear", "hold" }, { "nothing" } };
    // The traced run description carries the seed and iteration count into every failure message.
    const auto seed = KelvarisLumTesting::fuzzSeed (20261216u);
    const auto iterations = KelvarisLumTesting::fuzzIterations (400);
    SCOPED_TRACE (KelvarisLumTesting::fuzzRunDescription (seed, iterations));
    RandomTreeMaker maker (seed);

    for (int tree = 0; tree < iterations; ++tree)
    {
        SCOPED_TRACE ("tree " + std::to_string (tree));
        const auto root = maker.makeTree();
        const auto area = maker.makeArea();

        std::set<std::string> placed, recorded;
        collectExpected (root, components.map(), placed, recorded);

        // firstBounds is read between the passes, so a second pass that moved learn elsewhere is
        // caught as well as a differing result.
        const auto first = GuiSystem::applyLayout (root, area, components.map());
        const auto firstBounds = components["learn"].getBounds();
        const auto second = GuiSystem::applyLayout (root, area, components.map());

        std::set<std::string> recordedIds;

        // Only keys are collected; duplicate ids collapse into one, just as in the expected set.
        for (const auto& entry : first.nodeBounds)
            recordedIds.insert (entry.first);

        ASSERT_EQ (first.placedComponents, placed);
        ASSERT_EQ (recordedIds, recorded);
        ASSERT_EQ (second.placedComponents, first.placedComponents);
        ASSERT_EQ (second.nodeBounds, first.nodeBounds);
        ASSERT_EQ (components["learn"].getBounds(), firstBounds);
    }
}
} // namespace
