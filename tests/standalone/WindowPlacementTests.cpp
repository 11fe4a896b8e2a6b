#include <gtest/gtest.h>

#include "standalone/WindowPlacement.h"
#include "tests/support/NamedCases.h"

#include <limits>

namespace
{
using KelvarisLum::DisplayArea;
using Area = juce::Rectangle<int>;
using Size = juce::Point<int>;

// The window as the framework builds it: the editor at its design size, JUCE's title bar, the
// muted-input notice and the resizable borders around it.
const Size designEditor { 1180, 740 };
const Size editorMinimum { 900, 560 };
const Size decoration { 8, 64 };

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

DisplayArea screen (Area total)
{
    return { total, total };
}

DisplayArea screenWithPanels (Area total, Area user)
{
    return { total, user };
}

struct PlacementCase
{
    std::string name;
    std::vector<DisplayArea> displays;
    juce::Point<int> placedByTheFramework;
    std::optional<juce::Point<int>> restoredPosition;
    Size expectedEditor;
    Area expectedWindow;
};

void PrintTo (const PlacementCase& row, std::ostream* os)
{
    *os << row.name;
}

class WindowPlacementRule : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P (WindowPlacementRule, FitsTheWindowIntoItsDisplay)
{
    const auto& row = GetParam();
    const auto placement = KelvarisLum::placeWindow (
        { row.displays, designEditor, editorMinimum, decoration, row.placedByTheFramework, row.restoredPosition });

    EXPECT_EQ (placement.editorSize.toString(), row.expectedEditor.toString());
    EXPECT_EQ (placement.windowBounds.toString(), row.expectedWindow.toString());
}

// The framework centres a new window before it adds the resizable border, 3 pixels off the
// centre, and clamps a restored position into the display that holds most of the window.
const PlacementCase placementCases[] = {
    // Where the window fits, it stays where the framework put it.
    { "LargeScreenKeepsTheFrameworksPlace", { screen ({ 0, 0, 1920, 1200 }) }, { 369, 201 }, {}, designEditor,
      { 369, 201, 1188, 804 } },
    { "LargeScreenKeepsARestoredPosition", { screen ({ 0, 0, 1920, 1200 }) }, { 100, 50 }, juce::Point<int> (100, 50),
      designEditor, { 100, 50, 1188, 804 } },
    { "LargeScreenPullsARestoredWindowAboveTheTaskBar",
      { screenWithPanels ({ 0, 0, 1920, 1200 }, { 0, 0, 1920, 1160 }) }, { 100, 396 }, juce::Point<int> (100, 1000),
      designEditor, { 100, 356, 1188, 804 } },

    // Too small a screen: the editor shrinks until the window fits the user area.
    { "Laptop1366x768WithTaskBar", { screenWithPanels ({ 0, 0, 1366, 768 }, { 0, 0, 1366, 728 }) }, { 92, -15 }, {},
      { 1180, 664 }, { 89, 0, 1188, 728 } },
    { "Laptop1366x768WithTopPanel", { screenWithPanels ({ 0, 0, 1366, 768 }, { 0, 32, 1366, 736 }) }, { 92, -15 }, {},
      { 1180, 672 }, { 89, 32, 1188, 736 } },
    { "Screen1024x768", { screen ({ 0, 0, 1024, 768 }) }, { -79, -15 }, {}, { 1016, 704 }, { 0, 0, 1024, 768 } },
    { "Screen1024x768RestoredNearItsCorner", { screen ({ 0, 0, 1024, 768 }) }, { 0, 0 }, juce::Point<int> (900, 700),
      { 1016, 704 }, { 0, 0, 1024, 768 } },

    // Smaller than the editor's minimum: the title bar and the Options button stay on screen.
    { "Screen800x600KeepsTheTitleBarOnScreen", { screen ({ 0, 0, 800, 600 }) }, { -191, -99 }, {}, editorMinimum,
      { 0, 0, 908, 624 } },

    // A position stored on a display that is gone.
    { "RestoredOffEveryDisplayIsCentred", { screen ({ 0, 0, 1920, 1200 }) }, { 732, 0 }, juce::Point<int> (3000, -2000),
      designEditor, { 366, 198, 1188, 804 } },

    // Positions at the int limits (a damaged settings file): no sum overflows, and the window is
    // centred as for any position off every display.
    { "RestoredNearTheIntLimitIsCentred", { screen ({ 0, 0, 1920, 1200 }) }, { 732, 0 }, juce::Point<int> (2147483000, 2147483000),
      designEditor, { 366, 198, 1188, 804 } },
    { "RestoredAtTheLargestIntIsCentred", { screen ({ 0, 0, 1920, 1200 }) }, { 732, 0 }, juce::Point<int> (intMax, intMax),
      designEditor, { 366, 198, 1188, 804 } },
    { "RestoredAtTheSmallestIntIsCentred", { screen ({ 0, 0, 1920, 1200 }) }, { 0, 0 }, juce::Point<int> (intMin, intMin),
      designEditor, { 366, 198, 1188, 804 } },
    { "PlacedAtTheLargestIntIsCentred", { screen ({ 0, 0, 1920, 1200 }) }, { intMax, intMax }, {}, designEditor,
      { 366, 198, 1188, 804 } },

    // Two displays: the window stays on the one it was on, else it opens on the primary one.
    { "TwoDisplaysRestoredOnTheSmallerOne",
      { screen ({ 0, 0, 1920, 1080 }), screenWithPanels ({ 1920, 0, 1366, 768 }, { 1920, 0, 1366, 728 }) },
      { 2000, 0 }, juce::Point<int> (2000, 100), { 1180, 664 }, { 2000, 0, 1188, 728 } },
    { "TwoDisplaysRestoredOffBothOpensOnThePrimary", { screen ({ 0, 0, 1920, 1080 }), screen ({ 1920, 0, 1366, 768 }) },
      { 0, 100 }, juce::Point<int> (-4000, 100), designEditor, { 366, 138, 1188, 804 } },
    { "TwoDisplaysSmallPrimaryOnTheRight", { screen ({ 1920, 0, 1024, 768 }), screen ({ 0, 0, 1920, 1200 }) },
      { 1841, -15 }, {}, { 1016, 704 }, { 1920, 0, 1024, 768 } },
};

INSTANTIATE_TEST_SUITE_P (Displays, WindowPlacementRule, ::testing::ValuesIn (placementCases),
                          KelvarisLumTesting::NamedCase());

TEST (WindowPlacementRule, WithoutDisplaysKeepsTheWantedSize)
{
    const auto placement
        = KelvarisLum::placeWindow ({ {}, designEditor, editorMinimum, decoration, { 10, 20 }, {} });

    EXPECT_EQ (placement.editorSize.toString(), designEditor.toString());
    EXPECT_EQ (placement.windowBounds.toString(), Area (10, 20, 1188, 804).toString());
}
} // namespace
