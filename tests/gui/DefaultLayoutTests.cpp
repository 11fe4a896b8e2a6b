/*
 * Checks the layout engine on four cases: the built-in description and the embedded JSON
 * description, each at 1180 by 740 and at 900 by 560. Each case loads its description, lays out
 * every known component in a rectangle of the case's size at the origin, and compares the placed
 * component bounds and some of the recorded container bounds with fixed rectangles. The expected
 * numbers follow from the two trees and must change with them.
 */
#include "LayoutTestSupport.h"
#include "support/EmbeddedLayoutBounds.h"

#include "gui/GuiConfig.h"
#include "resources/KelvarisLumGuiData.h"

#include <set>

namespace
{
using namespace LayoutTestSupport;
using KelvarisLum::GuiConfig;

using RectangleMap = std::map<std::string, Rect>;

// Which tree a case loads: the one GuiConfig::createDefault builds, or the one parsed from the
// embedded JSON resource.
enum class Description
{
    builtIn,
    embedded
};

struct DescriptionLayoutCase
{
    // Printed by operator<< and used by the instantiation's naming lambda as the test name, so it
    // must be unique and hold only letters, digits and underscores.
    std::string name;
    Description description;
    int width;
    int height;
    RectangleMap componentBounds; // every one of the 27 components
    RectangleMap nodeBounds;      // the records of the containers (and the second "root")
};

// gtest prints a parameter in failure messages; this prints only the case's name instead of the
// struct's raw bytes.
std::ostream& operator<< (std::ostream& stream, const DescriptionLayoutCase& testCase)
{
    return stream << testCase.name;
}

// A failed parse of the embedded text is recorded as a failure, but its config is still returned,
// so the test goes on and its comparisons fail as well.
GuiConfig loadDescription (Description description)
{
    if (description == Description::builtIn)
        return GuiConfig::createDefault();

    const auto loaded = GuiConfig::loadFromJson (juce::String::fromUTF8 (KelvarisLumGuiData::kelvarislum_gui_json,
                                                                         KelvarisLumGuiData::kelvarislum_gui_jsonSize));
    EXPECT_TRUE (loaded.ok) << loaded.error;
    return loaded.config;
}

// Copies the known ids into a vector of std::string, the form ComponentSet and the bounds maps are
// keyed by.
std::vector<std::string> knownIds()
{
    const auto& ids = KelvarisLum::knownComponentIds();
    return { ids.begin(), ids.end() };
}

class DescriptionLayout : public GuiTest<::testing::TestWithParam<DescriptionLayoutCase>>
{
};

TEST_P (DescriptionLayout, PlacesEveryComponentWhereTheTreeSays)
{
    const auto& param = GetParam();
    const auto config = loadDescription (param.description);
    ComponentSet components { knownIds() };

    // The area starts at 0,0, so every bounds compared below is in the window's own coordinates.
    const auto result = GuiSystem::applyLayout (config.root, { 0, 0, param.width, param.height }, components.map());

    // The engine must report placing exactly the known components, none missing and none extra.
    EXPECT_EQ (result.placedComponents, KelvarisLum::knownComponentIds());

    RectangleMap placedBounds;

    // Every known component is read, so one the layout never placed shows up with whatever bounds
    // it kept.
    for (const auto& id : knownIds())
        placedBounds[id] = components[id].getBounds();

    // Whole maps are compared, so a component id missing from or extra to the case's map fails
    // too.
    EXPECT_EQ (placedBounds, param.componentBounds);

    // Only the nodes a case lists are checked; other node records in the result are ignored.
    for (const auto& expected : param.nodeBounds)
    {
        const auto found = result.nodeBounds.find (expected.first);
        // ASSERT stops this test at a missing node, so found is never dereferenced at the map's
        // end.
        ASSERT_NE (found, result.nodeBounds.end()) << expected.first;
        EXPECT_EQ (found->second, expected.second) << expected.first;
    }
}

// The built-in tree: a 244-pixel right column, the top and status bars across both columns.
// Its right panel asks for 782 pixels of rows and gaps and gets 580 (design size) or 400
// (minimum size): the 13 rows shrink by equal amounts, the caption row stops at 0 and the
// others share the rest.
const DescriptionLayoutCase builtInAtDesignSize {
    "builtInAtDesignSize", Description::builtIn, 1180, 740,
    {
        { "title", { 10, 10, 848, 30 } },
        { "bypass", { 862, 10, 74, 30 } },
        { "hold", { 940, 10, 74, 30 } },
        { "learn", { 1018, 10, 74, 30 } },
        { "clear", { 1096, 10, 74, 30 } },
        { "spectrum", { 10, 52, 908, 624 } },
        { "root", { 938, 90, 56, 0 } },
        { "mode", { 994, 90, 110, 0 } },
        { "centerTarget", { 1104, 90, 54, 0 } },
        { "rootCombo", { 938, 94, 56, 16 } },
        { "modeCombo", { 994, 94, 110, 16 } },
        { "centerTargetCombo", { 1104, 94, 54, 16 } },
        { "center", { 938, 114, 220, 16 } },
        { "midi", { 938, 135, 220, 16 } },
        { "freqOffset", { 938, 155, 220, 58 } },
        { "mix", { 938, 217, 220, 58 } },
        { "gain", { 938, 280, 220, 58 } },
        { "match", { 938, 342, 220, 16 } },
        { "freqSpread", { 938, 362, 220, 58 } },
        { "stereoSpread", { 938, 425, 220, 58 } },
        { "steepness", { 938, 487, 220, 58 } },
        { "resonance", { 938, 549, 220, 58 } },
        { "noise", { 938, 612, 220, 58 } },
        { "status", { 12, 693, 856, 32 } },
        { "notes", { 872, 693, 78, 32 } },
        { "noteGridFilterCombo", { 954, 693, 132, 32 } },
        { "harmonics", { 1090, 693, 78, 32 } },
    },
    {
        { "topPanel", { 10, 10, 1160, 30 } },
        { "rightPanel", { 926, 48, 244, 632 } },
        { "statusPanel", { 10, 688, 1160, 42 } },
        { "tuningLabels", { 938, 90, 220, 0 } },
        { "tuningCombos", { 938, 94, 220, 16 } },
        { "root", { 938, 90, 56, 0 } },
    }
};

// Against the design size the window loses 280 pixels in each direction: the right panel moves
// from x 926 to 646 and the spectrum narrows from 908 to 628. The panel gets 400 instead of 580,
// and those 180 pixels come out of the 12 rows still above 0, 15 each (16 becomes 1, 58 becomes
// 43).
const DescriptionLayoutCase builtInAtMinimumSize {
    "builtInAtMinimumSize", Description::builtIn, 900, 560,
    {
        { "title", { 10, 10, 568, 30 } },
        { "bypass", { 582, 10, 74, 30 } },
        { "hold", { 660, 10, 74, 30 } },
        { "learn", { 738, 10, 74, 30 } },
        { "clear", { 816, 10, 74, 30 } },
        { "spectrum", { 10, 52, 628, 444 } },
        { "root", { 658, 90, 56, 0 } },
        { "mode", { 714, 90, 110, 0 } },
        { "centerTarget", { 824, 90, 54, 0 } },
        { "rootCombo", { 658, 94, 56, 1 } },
        { "modeCombo", { 714, 94, 110, 1 } },
        { "centerTargetCombo", { 824, 94, 54, 1 } },
        { "center", { 658, 99, 220, 1 } },
        { "midi", { 658, 105, 220, 1 } },
        { "freqOffset", { 658, 110, 220, 43 } },
        { "mix", { 658, 157, 220, 43 } },
        { "gain", { 658, 205, 220, 43 } },
        { "match", { 658, 252, 220, 1 } },
        { "freqSpread", { 658, 257, 220, 43 } },
        { "stereoSpread", { 658, 305, 220, 43 } },
        { "steepness", { 658, 352, 220, 43 } },
        { "resonance", { 658, 399, 220, 43 } },
        { "noise", { 658, 447, 220, 43 } },
        { "status", { 12, 513, 576, 32 } },
        { "notes", { 592, 513, 78, 32 } },
        { "noteGridFilterCombo", { 674, 513, 132, 32 } },
        { "harmonics", { 810, 513, 78, 32 } },
    },
    {
        { "topPanel", { 10, 10, 880, 30 } },
        { "rightPanel", { 646, 48, 244, 452 } },
        { "statusPanel", { 10, 508, 880, 42 } },
        { "tuningLabels", { 658, 90, 220, 0 } },
        { "tuningCombos", { 658, 94, 220, 1 } },
        { "root", { 658, 90, 56, 0 } },
    }
};

// The embedded tree: a 250-pixel right column over the full height. Its right panel asks
// for 844 pixels: at the design size it gets 675 and every row gives up 13; at the minimum
// size it gets 495, the caption row stops at 0 and the others give up 27 each.
const DescriptionLayoutCase embeddedAtDesignSize {
    "embeddedAtDesignSize", Description::embedded, 1180, 740,
    EmbeddedLayoutBounds::atDesignSize(),
    {
        { "root", { 0, 0, 1180, 740 } },
        { "topPanel", { 5, 5, 915, 50 } },
        { "rightPanel", { 925, 5, 250, 730 } },
        { "statusPanel", { 5, 685, 915, 50 } },
        { "tuningLabels", { 930, 55, 240, 12 } },
        { "tuningCombos", { 930, 69, 240, 37 } },
    }
};

// Compared with the design size, the right panel loses 180 in height: the caption row falls from
// 12 to 0 (its 25 less 13, then all of it), and each other row loses 14 more, so the combos row
// goes from 37 to 23.
const DescriptionLayoutCase embeddedAtMinimumSize {
    "embeddedAtMinimumSize", Description::embedded, 900, 560,
    EmbeddedLayoutBounds::atMinimumSize(),
    {
        { "root", { 0, 0, 900, 560 } },
        { "topPanel", { 5, 5, 635, 50 } },
        { "rightPanel", { 645, 5, 250, 550 } },
        { "statusPanel", { 5, 505, 635, 50 } },
        { "tuningLabels", { 650, 55, 240, 0 } },
        { "tuningCombos", { 650, 57, 240, 23 } },
    }
};

// The lambda turns each case's name into the test name suffix, so failures name the tree and the
// size.
INSTANTIATE_TEST_SUITE_P (LayoutEngine, DescriptionLayout,
                          ::testing::Values (builtInAtDesignSize, builtInAtMinimumSize, embeddedAtDesignSize, embeddedAtMinimumSize),
                          [] (const auto& info) { return info.param.name; });
} // namespace
