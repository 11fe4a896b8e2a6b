/*
 * Pins down GuiSystem::applyLayout case by case on small hand-built trees. Node tests cover which
 * component a node places, which id it records, padding, visibility and nested coordinates. Grid
 * tests cover track sizing, named areas, automatic placement and self-alignment. Flex tests cover
 * direction, wrap, justify and align words, basis, grow and shrink limits, gaps and rounding, and
 * the last groups cover item margins and 'auto' sizes. Most cases compare the child rectangles
 * layOutChildren returns, in written order.
 */
#include "LayoutTestSupport.h"

#include <set>

namespace
{
using namespace LayoutTestSupport;
using GuiSystem::applyLayout;

// Cases print as their names, not as bytes.
template <typename Case>
auto operator<< (std::ostream& stream, const Case& testCase) -> decltype (testCase.name, stream)
{
    // The trailing decltype lets this overload exist only for types with a name member and makes
    // it return the stream, so gtest uses it when printing a parameter.
    return stream << testCase.name;
}

template <typename Case>
std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    // Used as the suite name generator, so each case's name must be unique and a valid gtest name.
    return info.param.name;
}

//==============================================================================
// Nodes on their own: keys, padding, visibility.

class LayoutEngineNodes : public GuiTest<>
{
protected:
    // 'nothing' is the null-component key; after SetUp, a component still at 1,2,3,4 was not
    // placed by the pass.
    ComponentSet components { { "learn", "clear", "hold" }, { "nothing" } };
    const Rect untouched { 1, 2, 3, 4 };

    void SetUp() override { components.markAll (untouched); }
};

// A hidden root stops the pass at once: nothing is placed and no bounds are recorded, not even the
// root's own.
TEST_F (LayoutEngineNodes, InvisibleRootPlacesNothingAndRecordsNothing)
{
    auto root = withChildren (gridNode ("root"), { componentNode ("learn") });
    root.visible = false;

    const auto result = applyLayout (root, { 0, 0, 300, 200 }, components.map());

    EXPECT_TRUE (result.placedComponents.empty());
    EXPECT_TRUE (result.nodeBounds.empty());
    EXPECT_EQ (components["learn"].getBounds(), untouched);
}

// placed holds the map keys the pass must set bounds on, and recorded the node ids it must report.
struct ComponentKeyCase
{
    std::string name;
    juce::String componentId;
    juce::String id;
    std::set<std::string> placed;
    std::set<std::string> recorded;
};

class ComponentNodeKeys : public GuiTest<::testing::TestWithParam<ComponentKeyCase>>
{
};

// A single component node over area 3,4,50,60: every recorded id maps to that whole area, and
// learn and clear must each end at the area if placed and keep 1,2,3,4 otherwise.
TEST_P (ComponentNodeKeys, PlacesTheComponentOfItsKeyAndRecordsItsId)
{
    const auto& param = GetParam();
    ComponentSet components { { "learn", "clear" }, { "nothing" } };
    components.markAll ({ 1, 2, 3, 4 });

    auto node = componentNode (param.id);
    node.componentId = param.componentId;
    const Rect area { 3, 4, 50, 60 };

    const auto result = applyLayout (node, area, components.map());

    EXPECT_EQ (result.placedComponents, param.placed);

    std::set<std::string> recorded;

    for (const auto& entry : result.nodeBounds)
    {
        recorded.insert (entry.first);
        EXPECT_EQ (entry.second, area) << entry.first;
    }

    EXPECT_EQ (recorded, param.recorded);

    for (const auto* id : { "learn", "clear" })
        EXPECT_EQ (components[id].getBounds(), param.placed.count (id) > 0 ? area : Rect (1, 2, 3, 4)) << id;
}

// An unknown componentId does not fall back to id, yet the node still records its id; an empty id
// records nothing, and a null component is never placed.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, ComponentNodeKeys, ::testing::Values (
    ComponentKeyCase { "componentIdWinsOverId", "learn", "x", { "learn" }, { "x" } },
    ComponentKeyCase { "idIsTheKeyWithoutComponentId", "", "learn", { "learn" }, { "learn" } },
    ComponentKeyCase { "idIsNoFallbackForAnUnknownComponentId", "gone", "learn", {}, { "learn" } },
    ComponentKeyCase { "keyMissingFromTheMapOnlyRecords", "gone", "x", {}, { "x" } },
    ComponentKeyCase { "nullComponentIsSkipped", "nothing", "", {}, {} }), caseName<ComponentKeyCase>);

// Both a component and a spacer record their own id and ignore their children; only the component
// places its componentId, clear.
TEST_F (LayoutEngineNodes, ComponentAndSpacerNodesNeverLayOutTheirChildren)
{
    for (const auto type : { LayoutNode::Type::component, LayoutNode::Type::spacer })
    {
        SCOPED_TRACE ((int) type);
        auto parent = withChildren (makeNode (type, "parent"), { componentNode ("learn") });
        parent.componentId = "clear";

        const auto result = applyLayout (parent, { 0, 0, 100, 100 }, components.map());

        EXPECT_EQ (result.nodeBounds.count ("learn"), 0u);
        EXPECT_EQ (result.nodeBounds.count ("parent"), 1u);
        EXPECT_EQ (result.placedComponents.count ("learn"), 0u);
        EXPECT_EQ (result.placedComponents.count ("clear"), type == LayoutNode::Type::component ? 1u : 0u);
        EXPECT_EQ (components["learn"].getBounds(), untouched);
    }
}

struct PaddingCase
{
    std::string name;
    GuiSystem::EdgeSize padding; // top, right, bottom, left
    Rect area;
    Rect inner;
};

class NodePadding : public GuiTest<::testing::TestWithParam<PaddingCase>>
{
};

// The component gets the padded inner rectangle, while nodeBounds keeps the outer area.
TEST_P (NodePadding, InsetsTheContentAndRecordsTheOuterArea)
{
    const auto& param = GetParam();
    ComponentSet components { { "learn" } };
    auto node = componentNode ("learn");
    node.padding = param.padding;

    const auto result = applyLayout (node, param.area, components.map());

    EXPECT_EQ (components["learn"].getBounds(), param.inner);
    ASSERT_EQ (result.nodeBounds.count ("learn"), 1u);
    EXPECT_EQ (result.nodeBounds.at ("learn"), param.area);
}

// Row one: x 5+12=17, y 7+42=49, width 244-24=220, height 600-52=548. Padding that uses up a whole
// axis is ignored on both axes, even at an exact fit (300+300=600), while leaving one pixel (10-9)
// keeps it. For right 15 and left -3 on width 10, the right is cut to 10, then the left moves x
// from 5 to 2 and adds 3. Negative padding grows the area, and an inner x of -3e9 leaves the int
// range, so the padding is dropped.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, NodePadding, ::testing::Values (
    PaddingCase { "insetByAllFourSides", { 42, 12, 10, 12 }, { 5, 7, 244, 600 }, { 17, 49, 220, 548 } },
    PaddingCase { "tooWideIsDroppedWhole", { 130, 130, 130, 130 }, { 5, 7, 244, 600 }, { 5, 7, 244, 600 } },
    PaddingCase { "tooTallIsDroppedWhole", { 300, 1, 300, 1 }, { 5, 7, 244, 600 }, { 5, 7, 244, 600 } },
    PaddingCase { "onePixelLeftIsKept", { 0, 5, 0, 4 }, { 5, 7, 10, 20 }, { 9, 7, 1, 20 } },
    PaddingCase { "rightIsClampedBeforeLeftIsTaken", { 0, 15, 0, -3 }, { 5, 7, 10, 20 }, { 2, 7, 3, 20 } },
    PaddingCase { "negativePaddingGrows", { -5, -5, -5, -5 }, { 5, 7, 100, 50 }, { 0, 2, 110, 60 } },
    PaddingCase { "innerAreaBeyondIntegerRangeIsDropped", { 0, 0, 0, -1000000000 },
                  { -2000000000, 7, 100, 50 }, { -2000000000, 7, 100, 50 } }), caseName<PaddingCase>);

// Three equal columns over 300 from x 10 give cells at 10, 110 and 210; the hidden child still
// takes the first cell, so clear and hold start at the second.
TEST_F (LayoutEngineNodes, InvisibleGridChildKeepsItsCellButIsNotLaidOut)
{
    auto hidden = withChildren (flexNode ("row", "hidden"), { componentNode ("learn") });
    hidden.visible = false;

    auto grid = withChildren (gridNode(), { hidden, componentNode ("clear"), componentNode ("hold") });
    grid.columns = { fr (1), fr (1), fr (1) };

    const auto result = applyLayout (grid, { 10, 20, 300, 50 }, components.map());

    EXPECT_EQ (result.placedComponents, (std::set<std::string> { "clear", "hold" }));
    EXPECT_EQ (result.nodeBounds.count ("hidden"), 0u);
    EXPECT_EQ (components["learn"].getBounds(), untouched);
    EXPECT_EQ (components["clear"].getBounds(), Rect (110, 20, 100, 50));
    EXPECT_EQ (components["hold"].getBounds(), Rect (210, 20, 100, 50));
}

// The hidden child's 30 pixels stay reserved, so clear starts at 10+30=40.
TEST_F (LayoutEngineNodes, InvisibleFlexChildKeepsItsSpaceButGetsNoBounds)
{
    auto hidden = componentNode ("learn");
    hidden.width = px (30);
    hidden.visible = false;
    auto shown = componentNode ("clear");
    shown.width = px (40);

    const auto result = applyLayout (withChildren (flexNode ("row"), { hidden, shown }), { 10, 20, 300, 50 }, components.map());

    EXPECT_EQ (result.placedComponents, (std::set<std::string> { "clear" }));
    EXPECT_EQ (result.nodeBounds.count ("learn"), 0u);
    EXPECT_EQ (components["learn"].getBounds(), untouched);
    EXPECT_EQ (components["clear"].getBounds(), Rect (40, 20, 40, 50));
}

// The root's inner area 110,60,200,100 splits into two 100-wide columns, bar at 110 and hold at
// 210. bar's padding of 5 leaves 115,65,90,90, where learn takes 30 and clear grows into the
// remaining 60 at 145.
TEST_F (LayoutEngineNodes, NestedContainersPlaceComponentsInTheCallersCoordinates)
{
    auto learn = componentNode ("learn");
    learn.width = px (30);
    auto clear = componentNode ("clear");
    clear.grow = 1.0f;

    auto bar = withChildren (flexNode ("row", "bar"), { learn, clear });
    bar.padding = { 5, 5, 5, 5 };

    // The second "root" is visited later, so its rectangle is the one recorded.
    auto hold = componentNode ("root");
    hold.componentId = "hold";

    auto root = withChildren (gridNode ("root"), { bar, hold });
    root.padding = { 10, 10, 10, 10 };
    root.columns = { fr (1), fr (1) };

    const auto result = applyLayout (root, { 100, 50, 220, 120 }, components.map());

    EXPECT_EQ (result.placedComponents, (std::set<std::string> { "clear", "hold", "learn" }));
    EXPECT_EQ (result.nodeBounds, (std::map<std::string, Rect> { { "bar", { 110, 60, 100, 100 } },
                                                                 { "clear", { 145, 65, 60, 90 } },
                                                                 { "learn", { 115, 65, 30, 90 } },
                                                                 { "root", { 210, 60, 100, 100 } } }));
    EXPECT_EQ (components["learn"].getBounds(), Rect (115, 65, 30, 90));
    EXPECT_EQ (components["clear"].getBounds(), Rect (145, 65, 60, 90));
    EXPECT_EQ (components["hold"].getBounds(), Rect (210, 60, 100, 100));
}

//==============================================================================
// Grid nodes.

struct GridTrackCase
{
    std::string name;
    std::vector<SizeValue> columns;
    std::vector<SizeValue> rows;
    float gap;
    int width;
    int height;
    std::vector<SizeValue> childWidths; // one child per entry, placed automatically
    std::vector<Rect> expected;
};

class GridTracks : public GuiTest<::testing::TestWithParam<GridTrackCase>>
{
};

// One child per childWidths entry, none with an area, so all are placed automatically in written
// order.
TEST_P (GridTracks, SizeTheCellsOfAutomaticallyPlacedChildren)
{
    const auto& param = GetParam();
    auto grid = gridNode();
    grid.columns = param.columns;
    grid.rows = param.rows;
    grid.gap = param.gap;

    for (const auto& width : param.childWidths)
    {
        auto child = componentNode ({});
        child.width = width;
        grid.children.push_back (child);
    }

    EXPECT_EQ (layOutChildren (grid, param.width, param.height), param.expected);
}

// Fractions round half to even and anything below 1 counts as 1: 2.5, 3.5 and 0.4 become 2, 4 and
// 1, so 700 splits as 200, 400, 100. With gap 8 the fraction column gets 1160-250-8=902 and the
// pixel column starts at 910. A 12.5% track stays 12.5 beside 87.5 and rounds to 12 and 88. For
// rows, 10% of 400 is 40, leaving 400-50-40-10=300 at y 55. Extra children go to implicit rows of
// zero height.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, GridTracks, ::testing::Values (
    GridTrackCase { "fractionsRoundHalvesToEven", { fr (2.5f), fr (3.5f), fr (0.4f) }, {}, 0.0f, 700, 50,
                    { unset(), unset(), unset() }, { { 0, 0, 200, 50 }, { 200, 0, 400, 50 }, { 600, 0, 100, 50 } } },
    GridTrackCase { "zeroAndNegativeFractionsCountAsOne", { fr (0.0f), fr (-3.0f), fr (1.0f) }, {}, 0.0f, 300, 50,
                    { unset(), unset(), unset() }, { { 0, 0, 100, 50 }, { 100, 0, 100, 50 }, { 200, 0, 100, 50 } } },
    GridTrackCase { "pixelColumnAndGap", { fr (1.0f), px (250.0f) }, {}, 8.0f, 1160, 100,
                    { unset(), unset() }, { { 0, 0, 902, 100 }, { 910, 0, 250, 100 } } },
    GridTrackCase { "percentColumnIsAFixedTrack", { percent (25.0f), fr (1.0f) }, {}, 0.0f, 1000, 100,
                    { unset(), unset() }, { { 0, 0, 250, 100 }, { 250, 0, 750, 100 } } },
    GridTrackCase { "percentTrackKeepsItsFraction", { percent (12.5f), fr (1.0f) }, {}, 0.0f, 100, 40,
                    { unset(), unset() }, { { 0, 0, 12, 40 }, { 12, 0, 88, 40 } } },
    GridTrackCase { "rowsTakePercentOfTheHeightAndTheGap", {}, { px (50.0f), fr (1.0f), percent (10.0f) }, 5.0f, 80, 400,
                    { unset(), unset(), unset() }, { { 0, 0, 80, 50 }, { 0, 55, 80, 300 }, { 0, 360, 80, 40 } } },
    GridTrackCase { "noTracksGiveOneCell", {}, {}, 6.0f, 120, 80, { unset() }, { { 0, 0, 120, 80 } } },
    GridTrackCase { "autoColumnTakesItsChildsWidth", { autoSize(), fr (1.0f) }, {}, 0.0f, 300, 50,
                    { px (40.0f), unset() }, { { 0, 0, 40, 50 }, { 40, 0, 260, 50 } } },
    GridTrackCase { "unsetColumnIsAuto", { unset(), fr (1.0f) }, {}, 0.0f, 300, 50,
                    { px (30.0f), unset() }, { { 0, 0, 30, 50 }, { 30, 0, 270, 50 } } },
    GridTrackCase { "moreChildrenThanCellsGoToImplicitRows", { fr (1.0f), fr (1.0f) }, { px (50.0f) }, 0.0f, 100, 100,
                    { unset(), unset(), unset(), unset() },
                    { { 0, 0, 50, 50 }, { 50, 0, 50, 50 }, { 0, 50, 50, 0 }, { 50, 50, 50, 0 } } }),
    caseName<GridTrackCase>);

class GridAreas : public GuiTest<>
{
protected:
    // A 2x2 grid of equal tracks with one component child per childAreas entry, its area taken
    // from that entry.
    static LayoutNode twoByTwo (juce::StringArray areas, std::vector<juce::String> childAreas)
    {
        auto grid = gridNode();
        grid.columns = { fr (1), fr (1) };
        grid.rows = { fr (1), fr (1) };
        grid.areas = std::move (areas);

        for (const auto& area : childAreas)
        {
            auto child = componentNode ({});
            child.area = area;
            grid.children.push_back (child);
        }

        return grid;
    }
};

// A 200x100 area gives 100x50 cells; c spans the whole bottom row, and results come back in
// written order, not by area.
TEST_F (GridAreas, NamedAreasPlaceChildrenWhateverTheirOrder)
{
    const auto grid = twoByTwo ({ "a b", "c c" }, { "c", "a", "b" });

    EXPECT_EQ (layOutChildren (grid, 200, 100), (std::vector<Rect> { { 0, 50, 200, 50 }, { 0, 0, 100, 50 }, { 100, 0, 100, 50 } }));
}

// b takes its named cell first; the unnamed children then fill the free cells row by row, (0,0)
// and then (0,50), since (100,0) is taken.
TEST_F (GridAreas, ChildrenWithoutAreaFillTheFreeCells)
{
    const auto grid = twoByTwo ({ "a b", "c d" }, { "b", "", "" });

    EXPECT_EQ (layOutChildren (grid, 200, 100), (std::vector<Rect> { { 100, 0, 100, 50 }, { 0, 0, 100, 50 }, { 0, 50, 100, 50 } }));
}

// Automatic placement follows the order values -1, 0, 2: child 2 gets the first cell, child 1 the
// second and child 0 the third, while results stay in written order.
TEST_F (GridAreas, OrderDecidesTheAutomaticPlacement)
{
    auto grid = twoByTwo ({}, { "", "", "" });
    grid.children[0].order = 2;
    grid.children[2].order = -1;

    EXPECT_EQ (layOutChildren (grid, 200, 100), (std::vector<Rect> { { 0, 50, 100, 50 }, { 100, 0, 100, 50 }, { 0, 0, 100, 50 } }));
}

struct UnplaceableAreaCase
{
    std::string name;
    juce::StringArray areas;
    std::vector<juce::String> childAreas;
    std::vector<Rect> expected;
};

class GridAreaNames : public GuiTest<::testing::TestWithParam<UnplaceableAreaCase>>
{
};

// The framework cannot place these names (it throws, shifts the grid or reads past its
// tracks); the child must be placed automatically instead.
TEST_P (GridAreaNames, ThatTheTemplateCannotPlaceFallBackToAutomaticPlacement)
{
    const auto& param = GetParam();
    auto grid = gridNode();
    grid.columns = { fr (1), fr (1) };
    grid.rows = { fr (1), fr (1) };
    grid.areas = param.areas;

    for (const auto& area : param.childAreas)
    {
        auto child = componentNode ({});
        child.area = area;
        grid.children.push_back (child);
    }

    EXPECT_EQ (layOutChildren (grid, 200, 100), param.expected);
}

// In every case the second child's name cannot be placed, so it takes the next free cell. In the
// last case 'a' is not one rectangle, so b spans the top row and a drops to the first free cell
// below.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, GridAreaNames, ::testing::Values (
    UnplaceableAreaCase { "nameMissingFromTheTemplate", { "a b", "c c" }, { "a", "zz" },
                          { { 0, 0, 100, 50 }, { 100, 0, 100, 50 } } },
    UnplaceableAreaCase { "nameInAnotherCase", { "a b", "c c" }, { "a", "C" },
                          { { 0, 0, 100, 50 }, { 100, 0, 100, 50 } } },
    UnplaceableAreaCase { "nameWithABlank", { "a b", "c c" }, { "a", " c" },
                          { { 0, 0, 100, 50 }, { 100, 0, 100, 50 } } },
    UnplaceableAreaCase { "unnamedCellDot", { "a .", "c c" }, { "a", "." },
                          { { 0, 0, 100, 50 }, { 100, 0, 100, 50 } } },
    UnplaceableAreaCase { "noTemplateAreas", {}, { "a", "b" },
                          { { 0, 0, 100, 50 }, { 100, 0, 100, 50 } } },
    UnplaceableAreaCase { "blankTemplateAreas", { "", "  " }, { "a", "b" },
                          { { 0, 0, 100, 50 }, { 100, 0, 100, 50 } } },
    UnplaceableAreaCase { "areaThatIsNoRectangle", { "b b a", "a . ." }, { "b", "a" },
                          { { 0, 0, 200, 50 }, { 0, 50, 100, 50 } } }),
    caseName<UnplaceableAreaCase>);

struct SelfAlignmentCase
{
    std::string name;
    juce::String justifySelf;
    juce::String alignSelf;
    Rect expected;
};

class GridSelfAlignment : public GuiTest<::testing::TestWithParam<SelfAlignmentCase>>
{
};

// A 40x20 child in a single 100x60 cell: end words move it 60 across and 40 down, and centre words
// move it 30 and 20.
TEST_P (GridSelfAlignment, PlacesASizedChildInItsCell)
{
    const auto& param = GetParam();
    auto child = sizedChild (40, 20);
    child.justifySelf = param.justifySelf;
    child.alignSelf = param.alignSelf;

    EXPECT_EQ (layOutChildren (withChildren (gridNode(), { child }), 100, 60), (std::vector<Rect> { param.expected }));
}

// A word for the wrong axis counts as unknown, and unknown words act as stretch, which leaves this
// sized child at its own size in the top-left corner.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, GridSelfAlignment, ::testing::Values (
    SelfAlignmentCase { "startOnBothAxes", "start", "start", { 0, 0, 40, 20 } },
    SelfAlignmentCase { "endOnBothAxes", "end", "end", { 60, 40, 40, 20 } },
    SelfAlignmentCase { "rightMovesOnlyAcross", "right", "right", { 60, 0, 40, 20 } },
    SelfAlignmentCase { "bottomMovesOnlyDown", "bottom", "bottom", { 0, 40, 40, 20 } },
    SelfAlignmentCase { "leftAndTopStart", "left", "top", { 0, 0, 40, 20 } },
    SelfAlignmentCase { "topAndLeftStretch", "top", "left", { 0, 0, 40, 20 } },
    SelfAlignmentCase { "centerAndCentre", "center", "centre", { 30, 20, 40, 20 } },
    SelfAlignmentCase { "wordsAreTrimmedAndLowerCased", " Right ", "BOTTOM", { 60, 40, 40, 20 } },
    SelfAlignmentCase { "unknownWordsStretch", "middle", "stretch", { 0, 0, 40, 20 } }),
    caseName<SelfAlignmentCase>);

//==============================================================================
// Flex nodes.

struct FlexDirectionCase
{
    std::string name;
    juce::String direction;
    float gap;
    std::vector<Rect> expected;
};

class FlexDirections : public GuiTest<::testing::TestWithParam<FlexDirectionCase>>
{
};

// Three children sized 10, 20 and 30 in a 100x100 box.
TEST_P (FlexDirections, StackTheChildrenAndPutTheGapAfterEach)
{
    const auto& param = GetParam();
    auto box = withChildren (flexNode (param.direction), { sizedChild (10, 10), sizedChild (20, 20), sizedChild (30, 30) });
    box.gap = param.gap;

    EXPECT_EQ (layOutChildren (box, 100, 100), param.expected);
}

// Reversed directions fill from the far edge: 100-10=90, then 90-5-20=65, then 65-5-30=30, or 90,
// 70, 40 without a gap. The unhyphenated words work like the hyphenated ones, and an unknown word
// lays out as a row.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, FlexDirections, ::testing::Values (
    FlexDirectionCase { "row", "row", 0.0f, { { 0, 0, 10, 10 }, { 10, 0, 20, 20 }, { 30, 0, 30, 30 } } },
    FlexDirectionCase { "rowWithGap", "row", 5.0f, { { 0, 0, 10, 10 }, { 15, 0, 20, 20 }, { 40, 0, 30, 30 } } },
    FlexDirectionCase { "rowReverse", "row-reverse", 5.0f, { { 90, 0, 10, 10 }, { 65, 0, 20, 20 }, { 30, 0, 30, 30 } } },
    FlexDirectionCase { "rowreverse", "rowreverse", 0.0f, { { 90, 0, 10, 10 }, { 70, 0, 20, 20 }, { 40, 0, 30, 30 } } },
    FlexDirectionCase { "column", "column", 5.0f, { { 0, 0, 10, 10 }, { 0, 15, 20, 20 }, { 0, 40, 30, 30 } } },
    FlexDirectionCase { "columnReverse", "column-reverse", 5.0f, { { 0, 90, 10, 10 }, { 0, 65, 20, 20 }, { 0, 30, 30, 30 } } },
    FlexDirectionCase { "columnreverse", "columnreverse", 0.0f, { { 0, 90, 10, 10 }, { 0, 70, 20, 20 }, { 0, 40, 30, 30 } } },
    FlexDirectionCase { "trimmedAndLowerCased", " Column ", 0.0f, { { 0, 0, 10, 10 }, { 0, 10, 20, 20 }, { 0, 30, 30, 30 } } },
    FlexDirectionCase { "unknownWordIsRow", "diagonal", 0.0f, { { 0, 0, 10, 10 }, { 10, 0, 20, 20 }, { 30, 0, 30, 30 } } }),
    caseName<FlexDirectionCase>);

struct FlexWordCase
{
    std::string name;
    juce::String word;
    std::vector<Rect> expected;
};

class FlexWrap : public GuiTest<::testing::TestWithParam<FlexWordCase>>
{
};

// Three 40-wide children in 100: two fit in 80, the third starts a second line, and the two lines
// share the height at 50 each.
TEST_P (FlexWrap, BreaksARowThatDoesNotFit)
{
    auto box = withChildren (flexNode ("row"), { sizedChild (40, 0), sizedChild (40, 0), sizedChild (40, 0) });
    box.wrap = GetParam().word;

    EXPECT_EQ (layOutChildren (box, 100, 100), GetParam().expected);
}

// wrap-reverse stacks the lines upwards, so the first line sits at y 50; case and hyphens in the
// word do not matter. Without wrapping, 120 pixels shrink equally to 33.33 each, rounded to x 0,
// 33, 67 with width 33.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, FlexWrap, ::testing::Values (
    FlexWordCase { "wrap", "wrap", { { 0, 0, 40, 50 }, { 40, 0, 40, 50 }, { 0, 50, 40, 50 } } },
    FlexWordCase { "wrapReverse", "wrap-reverse", { { 0, 50, 40, 50 }, { 40, 50, 40, 50 }, { 0, 0, 40, 50 } } },
    FlexWordCase { "wrapreverse", "WrapReverse", { { 0, 50, 40, 50 }, { 40, 50, 40, 50 }, { 0, 0, 40, 50 } } },
    FlexWordCase { "noneShrinksIntoOneLine", "none", { { 0, 0, 33, 100 }, { 33, 0, 33, 100 }, { 67, 0, 33, 100 } } },
    FlexWordCase { "unknownWordDoesNotWrap", "nowrap", { { 0, 0, 33, 100 }, { 33, 0, 33, 100 }, { 67, 0, 33, 100 } } }),
    caseName<FlexWordCase>);

class FlexJustifyContent : public GuiTest<::testing::TestWithParam<FlexWordCase>>
{
};

// Three 10-wide children leave 70 pixels free in 100.
TEST_P (FlexJustifyContent, DistributesTheFreeSpaceOfTheMainAxis)
{
    auto box = withChildren (flexNode ("row"), { sizedChild (10, 0), sizedChild (10, 0), sizedChild (10, 0) });
    box.justifyContent = GetParam().word;

    EXPECT_EQ (layOutChildren (box, 100, 20), GetParam().expected);
}

// Builds the three expected 10x20 rectangles at x positions a, b and c.
std::vector<Rect> atX (int a, int b, int c)
{
    return { { a, 0, 10, 20 }, { b, 0, 10, 20 }, { c, 0, 10, 20 } };
}

// center leaves 35 on each side, and space-between puts 35 between items, giving 0, 45, 90.
// space-around gives each item 70/3 split around it, so 11.67, 45 and 78.33, rounded to 12, 45,
// 78.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, FlexJustifyContent, ::testing::Values (
    FlexWordCase { "start", "start", atX (0, 10, 20) },
    FlexWordCase { "end", "end", atX (70, 80, 90) },
    FlexWordCase { "flexEndHyphenated", "flex-end", atX (70, 80, 90) },
    FlexWordCase { "flexend", "flexend", atX (70, 80, 90) },
    FlexWordCase { "center", "center", atX (35, 45, 55) },
    FlexWordCase { "centre", "centre", atX (35, 45, 55) },
    FlexWordCase { "spaceBetween", "space-between", atX (0, 45, 90) },
    FlexWordCase { "spacebetween", "spacebetween", atX (0, 45, 90) },
    FlexWordCase { "spaceAround", "space-around", atX (12, 45, 78) },
    FlexWordCase { "spacearound", "spacearound", atX (12, 45, 78) },
    FlexWordCase { "trimmedAndLowerCased", " END ", atX (70, 80, 90) },
    FlexWordCase { "unknownWordIsStart", "middle", atX (0, 10, 20) }),
    caseName<FlexWordCase>);

class FlexAlignItems : public GuiTest<::testing::TestWithParam<FlexWordCase>>
{
};

// The first child asks for centring itself: flex children follow the container only.
TEST_P (FlexAlignItems, AlignsEveryChildAcrossTheLine)
{
    auto sized = sizedChild (10, 20);
    sized.alignSelf = "center";
    sized.justifySelf = "end";

    auto box = withChildren (flexNode ("row"), { sized, sizedChild (10, 0) });
    box.alignItems = GetParam().word;

    EXPECT_EQ (layOutChildren (box, 100, 100), GetParam().expected);
}

// With end, the 20-high child sits at 100-20=80 and the zero-high one at 100; with center they sit
// at 40 and 50. Only stretch gives the zero-high child the full 100.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, FlexAlignItems, ::testing::Values (
    FlexWordCase { "start", "start", { { 0, 0, 10, 20 }, { 10, 0, 10, 0 } } },
    FlexWordCase { "flexStartHyphenated", "flex-start", { { 0, 0, 10, 20 }, { 10, 0, 10, 0 } } },
    FlexWordCase { "flexstart", "flexstart", { { 0, 0, 10, 20 }, { 10, 0, 10, 0 } } },
    FlexWordCase { "end", "end", { { 0, 80, 10, 20 }, { 10, 100, 10, 0 } } },
    FlexWordCase { "flexEndHyphenated", "flex-end", { { 0, 80, 10, 20 }, { 10, 100, 10, 0 } } },
    FlexWordCase { "flexend", "FlexEnd", { { 0, 80, 10, 20 }, { 10, 100, 10, 0 } } },
    FlexWordCase { "center", "center", { { 0, 40, 10, 20 }, { 10, 50, 10, 0 } } },
    FlexWordCase { "centre", " centre", { { 0, 40, 10, 20 }, { 10, 50, 10, 0 } } },
    FlexWordCase { "stretch", "stretch", { { 0, 0, 10, 20 }, { 10, 0, 10, 100 } } },
    FlexWordCase { "unknownWordStretches", "baseline", { { 0, 0, 10, 20 }, { 10, 0, 10, 100 } } }),
    caseName<FlexWordCase>);

struct FlexBasisCase
{
    std::string name;
    juce::String direction;
    int width;
    int height;
    int sidePadding;
    SizeValue basis;
    SizeValue childWidth;
    Rect expected;
};

class FlexBasis : public GuiTest<::testing::TestWithParam<FlexBasisCase>>
{
};

// One child in a flex box with equal left and right padding; basis sets its starting main size
// before any grow or shrink.
TEST_P (FlexBasis, SetsTheStartingMainSize)
{
    const auto& param = GetParam();
    auto child = componentNode ({});
    child.basis = param.basis;
    child.width = param.childWidth;

    auto box = withChildren (flexNode (param.direction), { child });
    box.padding = { 0, param.sidePadding, 0, param.sidePadding };

    EXPECT_EQ (layOutChildren (box, param.width, param.height), (std::vector<Rect> { param.expected }));
}

// A percent basis is taken of the inner main size: 320 minus 2x10 of padding leaves 300, so 50%
// gives 150 at x 10. Reversed directions put the child at the far end, at 300-150=150 or
// 200-100=100. A pixel basis beats width, while auto, unset and fraction bases fall back to the
// width of 30.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, FlexBasis, ::testing::Values (
    FlexBasisCase { "percentOfTheRowWidth", "row", 300, 50, 0, percent (50), unset(), { 0, 0, 150, 50 } },
    FlexBasisCase { "percentOfTheInnerWidth", "row", 320, 50, 10, percent (50), unset(), { 10, 0, 150, 50 } },
    FlexBasisCase { "percentOfTheColumnHeight", "column", 300, 200, 0, percent (50), unset(), { 0, 0, 300, 100 } },
    FlexBasisCase { "percentOfTheReversedRow", "row-reverse", 300, 50, 0, percent (50), unset(), { 150, 0, 150, 50 } },
    FlexBasisCase { "percentOfTheReversedColumn", "column-reverse", 300, 200, 0, percent (50), unset(), { 0, 100, 300, 100 } },
    FlexBasisCase { "pixelsOverrideTheWidth", "row", 300, 50, 0, px (70), px (30), { 0, 0, 70, 50 } },
    FlexBasisCase { "autoFallsBackToTheWidth", "row", 300, 50, 0, autoSize(), px (30), { 0, 0, 30, 50 } },
    FlexBasisCase { "unsetFallsBackToTheWidth", "row", 300, 50, 0, unset(), px (30), { 0, 0, 30, 50 } },
    FlexBasisCase { "fractionIsNoBasis", "row", 300, 50, 0, fr (2), px (30), { 0, 0, 30, 50 } }),
    caseName<FlexBasisCase>);

// One child's main size, its grow and shrink factors and its main-axis limits; the test maps them
// to the width fields in a row and the height fields in a column.
struct FlexChildSpec
{
    float mainSize;
    float grow;
    float shrink;
    SizeValue minimum;
    SizeValue maximum;
};

struct FlexSizingCase
{
    std::string name;
    juce::String direction;
    std::vector<FlexChildSpec> children;
    std::vector<int> expectedMainSizes;
};

class FlexGrowAndShrink : public GuiTest<::testing::TestWithParam<FlexSizingCase>>
{
};

// The expected rectangles stack expectedMainSizes from 0 across the full cross size of 100, so
// only the main sizes vary.
TEST_P (FlexGrowAndShrink, ShareTheMainAxisWithinTheLimits)
{
    const auto& param = GetParam();
    const auto horizontal = param.direction == "row";
    auto box = flexNode (param.direction);

    for (const auto& spec : param.children)
    {
        auto child = componentNode ({});
        child.grow = spec.grow;
        child.shrink = spec.shrink;
        (horizontal ? child.width : child.height) = px (spec.mainSize);
        (horizontal ? child.minWidth : child.minHeight) = spec.minimum;
        (horizontal ? child.maxWidth : child.maxHeight) = spec.maximum;
        box.children.push_back (child);
    }

    std::vector<Rect> expected;
    auto position = 0;

    for (const auto size : param.expectedMainSizes)
    {
        expected.push_back (horizontal ? Rect (position, 0, size, 100) : Rect (0, position, 100, size));
        position += size;
    }

    EXPECT_EQ (layOutChildren (box, 100, 100), expected);
}

// Grow splits 60 free pixels 1:3 into 15 and 45, giving 35 and 65; a maximum of 30 or 25% caps the
// first, and the rest goes to the second. Shrink splits a 60 overflow 1:3, giving 65 and 35. A
// minimum of 70 or 60% holds the first there, and shrink 0 keeps 80 while the other takes the
// whole overflow.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, FlexGrowAndShrink, ::testing::Values (
    FlexSizingCase { "growSharesFreeSpaceByFactor", "row",
                     { { 20, 1, 1, unset(), unset() }, { 20, 3, 1, unset(), unset() } }, { 35, 65 } },
    FlexSizingCase { "growStopsAtTheMaximum", "row",
                     { { 20, 1, 1, unset(), px (30) }, { 20, 1, 1, unset(), unset() } }, { 30, 70 } },
    FlexSizingCase { "growStopsAtAPercentMaximum", "row",
                     { { 10, 1, 1, unset(), percent (25) }, { 10, 1, 1, unset(), unset() } }, { 25, 75 } },
    FlexSizingCase { "shrinkSharesTheOverflowByFactor", "row",
                     { { 80, 0, 1, unset(), unset() }, { 80, 0, 3, unset(), unset() } }, { 65, 35 } },
    FlexSizingCase { "shrinkStopsAtTheMinimum", "row",
                     { { 80, 0, 1, px (70), unset() }, { 80, 0, 1, unset(), unset() } }, { 70, 30 } },
    FlexSizingCase { "shrinkStopsAtAPercentMinimum", "row",
                     { { 80, 0, 1, percent (60), unset() }, { 80, 0, 1, unset(), unset() } }, { 60, 40 } },
    FlexSizingCase { "zeroShrinkKeepsTheSize", "row",
                     { { 80, 0, 0, unset(), unset() }, { 80, 0, 1, unset(), unset() } }, { 80, 20 } },
    FlexSizingCase { "columnGrowStopsAtTheMaximumHeight", "column",
                     { { 20, 1, 1, unset(), px (30) }, { 20, 1, 1, unset(), unset() } }, { 30, 70 } },
    FlexSizingCase { "columnShrinkStopsAtTheMinimumHeight", "column",
                     { { 80, 0, 1, px (70), unset() }, { 80, 0, 1, unset(), unset() } }, { 70, 30 } }),
    caseName<FlexSizingCase>);

struct FlexGapCase
{
    std::string name;
    juce::String direction;
    float gap;
    std::vector<int> orders;
    GuiSystem::EdgeSize firstMargin;
    std::vector<int> expectedPositions;
};

class FlexGap : public GuiTest<::testing::TestWithParam<FlexGapCase>>
{
};

// Positions are read back in written order, on the main axis only.
TEST_P (FlexGap, FollowsEveryChildButTheLastAsWritten)
{
    const auto& param = GetParam();
    const auto horizontal = param.direction == "row";
    auto box = flexNode (param.direction);
    box.gap = param.gap;

    for (const auto order : param.orders)
    {
        auto child = sizedChild (10, 10);
        child.order = order;
        box.children.push_back (child);
    }

    box.children.front().margin = param.firstMargin;

    std::vector<int> positions;

    for (const auto& rectangle : layOutChildren (box, 100, 100))
        positions.push_back (horizontal ? rectangle.getX() : rectangle.getY());

    EXPECT_EQ (positions, param.expectedPositions);
}

// With orders 2, 0, 1, the display order is second, third, first. Only the third child, written
// last, has no gap after it, so positions run 0, 20, 30, reported in written order as 30, 0, 20. A
// left margin of 2 and right of 3 put the first child at 2 and the next at 2+10+3+10=25. A gap of
// zero or less adds nothing.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, FlexGap, ::testing::Values (
    FlexGapCase { "rowGapAfterAllButTheLast", "row", 10.0f, { 0, 0, 0 }, {}, { 0, 20, 40 } },
    FlexGapCase { "columnGapAfterAllButTheLast", "column", 4.0f, { 0, 0, 0 }, {}, { 0, 14, 28 } },
    FlexGapCase { "lastWrittenChildHasNoGapWhereverItsOrderPutsIt", "row", 10.0f, { 2, 0, 1 }, {}, { 30, 0, 20 } },
    FlexGapCase { "gapAddsToTheChildsOwnMargin", "row", 10.0f, { 0, 0, 0 }, { 0, 3, 0, 2 }, { 2, 25, 45 } },
    FlexGapCase { "zeroGapAddsNothing", "row", 0.0f, { 0, 0, 0 }, {}, { 0, 10, 20 } },
    FlexGapCase { "negativeGapAddsNothing", "row", -5.0f, { 0, 0, 0 }, {}, { 0, 10, 20 } }),
    caseName<FlexGapCase>);

struct RoundingCase
{
    std::string name;
    juce::String direction;
    int width;
    int height;
    float fixedSize;
    std::vector<Rect> expected;
};

class ChildRectangles : public GuiTest<::testing::TestWithParam<RoundingCase>>
{
};

// A growing child ahead of one with a half-pixel size leaves both on half pixels.
TEST_P (ChildRectangles, RoundEachCoordinateOnItsOwnHalvesToEven)
{
    // Two children: one that grows and one with a fixed main size that may end in half a pixel.
    const auto& param = GetParam();
    const auto horizontal = param.direction == "row";
    auto grower = componentNode ({});
    grower.grow = 1.0f;
    auto fixed = componentNode ({});
    (horizontal ? fixed.width : fixed.height) = px (param.fixedSize);

    EXPECT_EQ (layOutChildren (withChildren (flexNode (param.direction), { grower, fixed }), param.width, param.height),
               param.expected);
}

INSTANTIATE_TEST_SUITE_P (LayoutEngine, ChildRectangles, ::testing::Values (
    RoundingCase { "halvesRoundDownToEven", "row", 31, 10, 20.5f, { { 0, 0, 10, 10 }, { 10, 0, 20, 10 } } },
    RoundingCase { "halvesRoundUpToEven", "row", 33, 10, 21.5f, { { 0, 0, 12, 10 }, { 12, 0, 22, 10 } } },
    RoundingCase { "verticalHalves", "column", 10, 31, 20.5f, { { 0, 0, 10, 10 }, { 0, 10, 10, 20 } } }),
    caseName<RoundingCase>);

//==============================================================================
// Margins of grid and flex children: top, right, bottom, left as written.

class ItemMargins : public GuiTest<>
{
};

// Margins of top 1, right 2, bottom 3 and left 4 inset the only 100x50 cell to x 4, y 1, width
// 100-6=94 and height 50-4=46.
TEST_F (ItemMargins, InsetAGridChildInItsCell)
{
    auto child = componentNode ({});
    child.margin = { 1, 2, 3, 4 };

    EXPECT_EQ (layOutChildren (withChildren (gridNode(), { child }), 100, 50), (std::vector<Rect> { { 4, 1, 94, 46 } }));
}

// The margined child sits at x 4 with its stretched height cut to 46, and its right margin pushes
// the sibling to 4+10+2=16.
TEST_F (ItemMargins, KeepFlexSiblingsApart)
{
    auto child = sizedChild (10, 0);
    child.margin = { 1, 2, 3, 4 };

    EXPECT_EQ (layOutChildren (withChildren (flexNode ("row"), { child, sizedChild (10, 0) }), 100, 50),
               (std::vector<Rect> { { 4, 1, 10, 46 }, { 16, 0, 10, 50 } }));
}

//==============================================================================
// "auto" item sizes: the framework's automatic value, not an unset size.

class AutomaticItemSizes : public GuiTest<>
{
};

// The auto-height child keeps height 0, while the plain sibling stretches to the row's 50.
TEST_F (AutomaticItemSizes, InAFlexRowAnAutoHeightIsNotStretched)
{
    auto automatic = sizedChild (20, 0);
    automatic.height = autoSize();

    EXPECT_EQ (layOutChildren (withChildren (flexNode ("row"), { automatic, sizedChild (20, 0) }), 100, 50),
               (std::vector<Rect> { { 0, 0, 20, 0 }, { 20, 0, 20, 50 } }));
}

// The auto width starts from 0 and grows into the 80 pixels left beside the 20-wide sibling.
TEST_F (AutomaticItemSizes, InAFlexRowAnAutoWidthGrowsFromNothing)
{
    auto automatic = componentNode ({});
    automatic.width = autoSize();
    automatic.grow = 1.0f;

    EXPECT_EQ (layOutChildren (withChildren (flexNode ("row"), { automatic, sizedChild (20, 0) }), 100, 50),
               (std::vector<Rect> { { 0, 0, 80, 50 }, { 80, 0, 20, 50 } }));
}

// With justifySelf start, the auto-width component in the 100x50 area at 10,20 gets width 0 and
// the full height.
TEST_F (AutomaticItemSizes, InAGridCellAnAutoWidthLeavesAComponentNoWidth)
{
    ComponentSet components { { "learn" } };
    auto automatic = componentNode ("learn");
    automatic.width = autoSize();
    automatic.justifySelf = "start";

    applyLayout (withChildren (gridNode(), { automatic }), { 10, 20, 100, 50 }, components.map());

    EXPECT_EQ (components["learn"].getBounds(), Rect (10, 20, 0, 50));
}
} // namespace
