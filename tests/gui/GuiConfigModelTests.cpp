/*
 * Checks the default GUI description built by GuiConfig::createDefault and the value types it is
 * made of. The look-up tests require that colour and component queries never grow their maps, and
 * that they return either a fallback colour or one shared empty entry. The description tests pin
 * the window limits, the fonts, the thirteen colours, the thirty-one component entries and the
 * 33-node layout tree, level by level. The last tests check that LayoutNode and GuiConfig copies
 * own their data, that a moved-from node keeps empty lists, and that FontSpec's bold flag changes
 * only the style.
 */
#include "gui/GuiConfig.h"
#include "gui/GuiConfigDefault.h"
#include "support/GuiConfigDiff.h"

#include <gtest/gtest.h>

namespace
{
using KelvarisLum::GuiConfig;
using GuiSystem::LayoutNode;
using GuiSystem::SizeValue;
using KelvarisLumTest::describe;
using KelvarisLumTest::GuiConfigDiff;

// The colour that every unmatched name in the ColourLookup rows must come back as; a juce::Colour
// built from three components is opaque.
const juce::Colour fallbackColour (245, 247, 251);

// Returns the first child whose id matches exactly. When none does, it records a non-fatal failure
// and returns a static empty node, so the caller still gets a valid reference and the test goes
// on.
const LayoutNode& childWithId (const LayoutNode& parent, const char* id)
{
    for (const auto& child : parent.children)
        if (child.id == id)
            return child;

    // Function-local static so the reference stays valid after return; it has no children, so any
    // nested look-up through it fails as well.
    static const LayoutNode missing;
    ADD_FAILURE() << "no child " << id;
    return missing;
}

// Child ids in written order, as std::string so gtest can compare whole vectors against literal
// lists and print both on a mismatch.
std::vector<std::string> childIds (const LayoutNode& node)
{
    std::vector<std::string> ids;

    for (const auto& child : node.children)
        ids.push_back (child.id.toStdString());

    return ids;
}

// Counts the node itself plus every descendant; for the default tree that is 1 root + 4 panels + 5
// + 13 + 4 panel children + 3 + 3 tuning children = 33.
int countNodes (const LayoutNode& node)
{
    auto count = 1;

    for (const auto& child : node.children)
        count += countNodes (child);

    return count;
}

// One row of the colour look-up table: name serves only as the gtest case name, and lookedUp is
// the string passed to colour().
struct ColourLookupCase
{
    const char* name;
    const char* lookedUp;
    juce::Colour expected;
};

class ColourLookup : public ::testing::TestWithParam<ColourLookupCase> {};

// Each row queries a fresh default config and compares the map size before and after, so a look-up
// that inserted the missing key fails even if it returned the right colour.
TEST_P (ColourLookup, GivesStoredColourOrOpaqueFallbackWithoutInserting)
{
    const auto config = GuiConfig::createDefault();
    const auto sizeBefore = config.colours.size();

    EXPECT_EQ (config.colour (GetParam().lookedUp), GetParam().expected);
    EXPECT_EQ (config.colours.size(), sizeBefore);
}

// Stored names must hit, while a capitalised, a blank-prefixed, an empty and an unknown name must
// all miss, so matching is exact and case-sensitive; the lambda names each case after its name
// field.
INSTANTIATE_TEST_SUITE_P (DefaultTheme, ColourLookup, ::testing::Values (
    ColourLookupCase { "Stroke", "stroke", fallbackColour },
    ColourLookupCase { "Background", "background", juce::Colour (11, 13, 20) },
    ColourLookupCase { "Blue", "blue", juce::Colour (80, 160, 255) },
    ColourLookupCase { "CapitalisedName", "Background", fallbackColour },
    ColourLookupCase { "NameWithBlank", " background", fallbackColour },
    ColourLookupCase { "EmptyName", "", fallbackColour },
    ColourLookupCase { "UnknownName", "teal", fallbackColour }),
    [] (const auto& info) { return std::string (info.param.name); });

// rightPanelHint and rightPanel are absent from knownComponentIds, yet component() finds them, so
// look-up goes by the components map and not by the known-id set.
TEST (ComponentLookup, FindsEntriesOutsideTheKnownIds)
{
    const auto config = GuiConfig::createDefault();

    EXPECT_EQ (config.component ("rightPanelHint").label, "global controls");
    EXPECT_EQ (config.component ("rightPanel").label, "Resonator");
}

// The miss entry has an empty label and accent, is visible, has width and height -1 like the
// stored entries, and has justification flags 36, the value juce::Justification::centred gives in
// the entry-maker test below.
TEST (ComponentLookup, UnknownIdsGiveOneSharedEmptyEntry)
{
    const auto config = GuiConfig::createDefault();
    const auto& unknown = config.component ("noSuchComponent");

    EXPECT_TRUE (unknown.label.isEmpty());
    EXPECT_TRUE (unknown.accent.isEmpty());
    EXPECT_EQ (unknown.justification.getFlags(), 36);
    EXPECT_TRUE (unknown.visible);
    EXPECT_EQ (unknown.width, -1);
    EXPECT_EQ (unknown.height, -1);

    // The address checks show that every miss returns the same object: by case, by empty string,
    // by null pointer, and even from a separate default-constructed GuiConfig whose temporary is
    // gone by the comparison.
    EXPECT_EQ (&config.component ("Title"), &unknown) << "look-ups are case-sensitive";
    EXPECT_EQ (&config.component (""), &unknown);
    EXPECT_EQ (&config.component (nullptr), &unknown);
    EXPECT_EQ (&GuiConfig().component ("title"), &unknown);
    // 31 is the size of the default map, so the misses above added no entries.
    EXPECT_EQ (config.components.size(), 31u) << "a look-up inserts nothing";
}

// Only the 27 ids that name editor components belong to the set; the four panel-level ids have
// component entries but must stay outside it.
TEST (KnownComponentIds, AreTheTwentySevenEditorComponents)
{
    const std::set<std::string> expected {
        "title", "bypass", "hold", "learn", "clear", "notes", "harmonics", "midi", "center",
        "root", "mode", "centerTarget", "rootCombo", "modeCombo", "noteGridFilterCombo", "centerTargetCombo",
        "freqOffset", "gain", "mix", "match", "freqSpread", "stereoSpread", "steepness", "resonance", "noise",
        "spectrum", "status"
    };

    EXPECT_EQ (KelvarisLum::knownComponentIds(), expected);

    for (const auto* panelId : { "topPanel", "rightPanel", "statusPanel", "rightPanelHint" })
        EXPECT_EQ (KelvarisLum::knownComponentIds().count (panelId), 0u) << panelId;
}

// Checks the design size, the resize limits and each font's size and boldness; each table row
// pairs a name for the failure message with the FontSpec under test.
TEST (DefaultDescription, WindowSizesAndFonts)
{
    const auto config = GuiConfig::createDefault();

    EXPECT_EQ (config.designWidth, 1180);
    EXPECT_EQ (config.designHeight, 740);
    EXPECT_EQ (config.minWidth, 900);
    EXPECT_EQ (config.minHeight, 560);
    EXPECT_EQ (config.maxWidth, 2200);
    EXPECT_EQ (config.maxHeight, 1380);

    const std::tuple<const char*, GuiConfig::FontSpec, float, bool> fonts[] = {
        { "title", config.titleFont, 18.0f, true },
        { "status", config.statusFont, 13.0f, true },
        { "comboLabel", config.comboLabelFont, 11.0f, true },
        { "panelTitle", config.panelTitleFont, 16.0f, true },
        { "panelHint", config.panelHintFont, 11.0f, false },
        { "buttonText", config.buttonTextFont, 12.0f, true },
        { "knobLabel", config.knobLabelFont, 11.0f, true },
        { "knobValue", config.knobValueFont, 11.0f, false },
        { "gridLabel", config.gridLabelFont, 10.0f, false },
        { "harmonicLabel", config.harmonicLabelFont, 10.0f, false }
    };

    // The structured bindings unpack each tuple, and streaming the name into the expectation shows
    // which font failed.
    for (const auto& [name, font, size, bold] : fonts)
    {
        EXPECT_EQ (font.size, size) << name;
        EXPECT_EQ (font.bold, bold) << name;
    }
}

// The whole map is compared at once, so an extra or missing colour fails as surely as a wrong
// value.
TEST (DefaultDescription, HoldsTheThirteenThemeColours)
{
    const std::map<std::string, juce::Colour> expected {
        { "background", juce::Colour (0xff0b0d14) }, { "panel", juce::Colour (0xff121624) },
        { "panelStrong", juce::Colour (0xff161b2b) }, { "border", juce::Colour (0xff1f2637) },
        { "grid", juce::Colour (0xff1b2130) }, { "stroke", juce::Colour (0xfff5f7fb) },
        { "muted", juce::Colour (0xff8c92a4) }, { "cyan", juce::Colour (0xff6ac8d8) },
        { "yellow", juce::Colour (0xffe6b23a) }, { "red", juce::Colour (0xffd64c4c) },
        { "mint", juce::Colour (0xff7bdc9c) }, { "purple", juce::Colour (0xff7a5cff) },
        { "blue", juce::Colour (0xff50a0ff) }
    };

    EXPECT_EQ (GuiConfig::createDefault().colours, expected);
}

// Thirty-one entries: the 27 known ids plus topPanel, rightPanel, statusPanel and rightPanelHint,
// each checked for label, accent, justification flags, visibility and the -1 width and height.
TEST (DefaultDescription, HoldsTheThirtyOneComponentEntries)
{
    struct Expected
    {
        const char* id;
        const char* label;
        const char* accent;
        int justification;
    };

    const Expected rows[] = {
        { "title", "Kelvaris-LUM", "", 33 }, { "bypass", "Bypass", "red", 36 }, { "hold", "Hold", "cyan", 36 },
        { "learn", "Learn", "yellow", 36 }, { "clear", "Clear", "muted", 36 }, { "notes", "Notes", "blue", 36 },
        { "harmonics", "Harm", "yellow", 36 }, { "midi", "MIDI", "purple", 36 }, { "center", "Center", "mint", 36 },
        { "root", "Root", "", 36 }, { "mode", "Mode", "", 36 }, { "centerTarget", "Center", "", 36 },
        { "rootCombo", "", "", 36 }, { "modeCombo", "", "", 36 }, { "noteGridFilterCombo", "", "", 36 },
        { "centerTargetCombo", "", "", 36 }, { "freqOffset", "Freq", "blue", 36 }, { "gain", "Output", "mint", 36 },
        { "mix", "Mix", "cyan", 36 }, { "match", "Match", "mint", 36 }, { "freqSpread", "Spread", "cyan", 36 },
        { "stereoSpread", "Stereo", "purple", 36 }, { "steepness", "Steep", "yellow", 36 },
        { "resonance", "Res", "red", 36 }, { "noise", "Noise", "muted", 36 },
        { "rightPanel", "Resonator", "", 36 }, { "rightPanelHint", "global controls", "", 36 },
        { "topPanel", "", "", 36 }, { "statusPanel", "", "", 36 }, { "status", "", "", 33 },
        { "spectrum", "", "", 36 }
    };

    const auto config = GuiConfig::createDefault();
    // The count is asserted first, so equal sizes plus every row being found proves the key sets
    // are identical.
    ASSERT_EQ (config.components.size(), std::size (rows));

    for (const auto& row : rows)
    {
        // Names the current row in any failure raised during this iteration.
        SCOPED_TRACE (row.id);
        const auto found = config.components.find (row.id);
        ASSERT_NE (found, config.components.end());

        const auto& entry = found->second;
        EXPECT_EQ (entry.label, row.label);
        EXPECT_EQ (entry.accent, row.accent);
        EXPECT_EQ (entry.justification.getFlags(), row.justification);
        EXPECT_TRUE (entry.visible);
        EXPECT_EQ (entry.width, -1);
        EXPECT_EQ (entry.height, -1);
    }
}

// addComponentEntry does not overwrite: the second call with the same id leaves the first label,
// accent and justification, so the flags stay 36 from centred rather than taking centredLeft's.
TEST (DefaultDescription, EntryMakerKeepsTheFirstEntryOfAnId)
{
    std::map<std::string, GuiConfig::Component> entries;
    KelvarisLum::detail::addComponentEntry (entries, "bypass", "Bypass", "red", juce::Justification::centred);
    KelvarisLum::detail::addComponentEntry (entries, "bypass", "Other", "blue", juce::Justification::centredLeft);

    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries["bypass"].label, "Bypass");
    EXPECT_EQ (entries["bypass"].accent, "red");
    EXPECT_EQ (entries["bypass"].justification.getFlags(), 36);
}

TEST (DefaultDescription, LayoutTreeShape)
{
    // root is copied out of the temporary config, so the references childWithId returns below stay
    // valid.
    const auto root = GuiConfig::createDefault().root;

    // Checks the ids and order of the children at each level; childIds compares whole ordered
    // lists, so a reordered, missing or extra child fails.
    EXPECT_EQ (countNodes (root), 33);
    EXPECT_EQ (root.type, LayoutNode::Type::grid);
    EXPECT_EQ (root.id, "root");
    EXPECT_EQ (childIds (root), (std::vector<std::string> { "topPanel", "spectrum", "rightPanel", "statusPanel" }));

    const auto& rightPanel = childWithId (root, "rightPanel");
    EXPECT_EQ (childIds (childWithId (root, "topPanel")),
               (std::vector<std::string> { "title", "bypass", "hold", "learn", "clear" }));
    EXPECT_EQ (childIds (rightPanel),
               (std::vector<std::string> { "tuningLabels", "tuningCombos", "center", "midi", "freqOffset", "mix", "gain",
                                           "match", "freqSpread", "stereoSpread", "steepness", "resonance", "noise" }));
    EXPECT_EQ (childIds (childWithId (root, "statusPanel")),
               (std::vector<std::string> { "status", "notes", "noteGridFilterCombo", "harmonics" }));
    EXPECT_EQ (childIds (childWithId (rightPanel, "tuningLabels")),
               (std::vector<std::string> { "root", "mode", "centerTarget" }));
    EXPECT_EQ (childIds (childWithId (rightPanel, "tuningCombos")),
               (std::vector<std::string> { "rootCombo", "modeCombo", "centerTargetCombo" }));
}

// Compares the root's own settings through GuiConfigDiff, then reads single fields of selected
// panel children.
TEST (DefaultDescription, GridRootAndPanelSettings)
{
    const auto root = GuiConfig::createDefault().root;

    auto expectedRoot = LayoutNode();
    expectedRoot.type = LayoutNode::Type::grid;
    expectedRoot.id = "root";
    expectedRoot.padding = { 10, 10, 10, 10 };
    expectedRoot.gap = 8.0f;
    expectedRoot.columns = { { SizeValue::Kind::fraction, 1.0f }, { SizeValue::Kind::pixels, 244.0f } };
    expectedRoot.rows = { { SizeValue::Kind::pixels, 30.0f }, { SizeValue::Kind::fraction, 1.0f },
                          { SizeValue::Kind::pixels, 42.0f } };
    // Three rows of two cells, matching the two columns and three rows: top spans the first row,
    // status spans the last, and spectrum and right share the middle.
    expectedRoot.areas = juce::StringArray { "top top", "spectrum right", "status status" };
    // Copies the real children so that the diff reports only the root's own fields.
    expectedRoot.children = root.children;
    EXPECT_TRUE (GuiConfigDiff::between (root, expectedRoot).isEmpty()) << describe (GuiConfigDiff::between (root, expectedRoot));

    const auto& spectrum = childWithId (root, "spectrum");
    EXPECT_EQ (spectrum.area, "spectrum");
    EXPECT_EQ (spectrum.margin.top, 4);
    EXPECT_EQ (spectrum.margin.bottom, 4);
    EXPECT_EQ (spectrum.margin.left, 0);
    EXPECT_EQ (spectrum.grow, 1.0f);

    const auto& rightPanel = childWithId (root, "rightPanel");
    EXPECT_EQ (rightPanel.direction, "column");
    EXPECT_EQ (rightPanel.area, "right");
    EXPECT_EQ (rightPanel.padding.top, 42);
    EXPECT_EQ (rightPanel.padding.right, 12);
    EXPECT_EQ (rightPanel.padding.bottom, 10);
    EXPECT_EQ (rightPanel.padding.left, 12);
    EXPECT_EQ (childWithId (rightPanel, "tuningCombos").height.value, 32.0f);

    const auto& statusPanel = childWithId (root, "statusPanel");
    EXPECT_EQ (statusPanel.padding.top, 5);
    EXPECT_EQ (statusPanel.padding.right, 2);
    EXPECT_EQ (childWithId (statusPanel, "noteGridFilterCombo").width.value, 132.0f);
}

// Walks the whole tree. Every node must keep the default visibility, shrink, minWidth and basis.
// Component nodes must use their id as a known componentId, never use fraction sizes and have no
// children, and container nodes must have no componentId.
TEST (DefaultDescription, ComponentNodesNameKnownComponentsWithPixelSizesOnly)
{
    const auto config = GuiConfig::createDefault();
    auto components = 0;

    // A std::function rather than a plain lambda, so the lambda can call itself through visit.
    std::function<void (const LayoutNode&)> visit = [&] (const LayoutNode& node)
    {
        SCOPED_TRACE (node.id.toStdString());
        EXPECT_TRUE (node.visible);
        EXPECT_EQ (node.shrink, 1.0f);
        EXPECT_EQ (node.minWidth.kind, SizeValue::Kind::none);
        EXPECT_EQ (node.basis.kind, SizeValue::Kind::none);

        if (node.type == LayoutNode::Type::component)
        {
            ++components;
            EXPECT_EQ (node.componentId, node.id);
            EXPECT_EQ (KelvarisLum::knownComponentIds().count (node.componentId.toStdString()), 1u);
            EXPECT_NE (node.width.kind, SizeValue::Kind::fraction);
            EXPECT_NE (node.height.kind, SizeValue::Kind::fraction);
            EXPECT_TRUE (node.children.empty());
        }
        else
        {
            EXPECT_TRUE (node.componentId.isEmpty());
        }

        for (const auto& child : node.children)
            visit (child);
    };

    visit (config.root);
    // 27 is the 33 nodes minus the six containers: the root, the three panels and the two tuning
    // rows.
    EXPECT_EQ (components, 27);
}

// A default-constructed node is a visible component with grow 0, shrink 1, row direction, no wrap,
// start justification and stretch alignment, and all seven size fields unset with value 0.
TEST (LayoutNode, DefaultIsAVisibleComponentWithUnsetSizes)
{
    const LayoutNode node;

    EXPECT_EQ (node.type, LayoutNode::Type::component);
    EXPECT_TRUE (node.visible);
    EXPECT_EQ (node.grow, 0.0f);
    EXPECT_EQ (node.shrink, 1.0f);
    EXPECT_EQ (node.direction, "row");
    EXPECT_EQ (node.wrap, "none");
    EXPECT_EQ (node.justifyContent, "start");
    EXPECT_EQ (node.alignItems, "stretch");
    EXPECT_EQ (node.justifySelf, "stretch");
    EXPECT_EQ (node.alignSelf, "stretch");

    // Pointers let one loop check all seven SizeValue fields.
    for (const auto* size : { &node.width, &node.height, &node.minWidth, &node.minHeight,
                              &node.maxWidth, &node.maxHeight, &node.basis })
    {
        EXPECT_EQ (size->kind, SizeValue::Kind::none);
        EXPECT_EQ (size->value, 0.0f);
    }
}

// Renaming a grandchild and clearing a child list in the copy leave the source as built, so a copy
// duplicates the whole subtree; children[2] is rightPanel and its first child is tuningLabels.
TEST (LayoutNode, CopiesOwnTheirSubtree)
{
    const auto source = GuiConfig::createDefault().root;
    auto copy = source;

    copy.children[2].children[0].id = "changed";
    copy.children[0].children.clear();

    EXPECT_EQ (source.children[2].children[0].id, "tuningLabels");
    EXPECT_EQ (source.children[0].children.size(), 5u);
}

// Assignment drops the target's five top-panel children for the two-child list, and a later change
// to the source does not reach the target.
TEST (LayoutNode, AssignmentReplacesTheTargetSubtree)
{
    LayoutNode twoChildren;
    twoChildren.children.resize (2);
    twoChildren.children[1].id = "second";

    auto target = GuiConfig::createDefault().root.children[0];
    ASSERT_EQ (target.children.size(), 5u);

    target = twoChildren;
    ASSERT_EQ (target.children.size(), 2u);
    EXPECT_EQ (target.children[1].id, "second");

    twoChildren.children[1].id = "changed later";
    EXPECT_EQ (target.children[1].id, "second");
}

TEST (LayoutNode, MovedFromNodeKeepsEmptyLists)
{
    auto source = GuiConfig::createDefault().root;
    // The move must leave the source's lists empty rather than holding copies, while moved keeps
    // the four panel children.
    const auto moved = std::move (source);

    EXPECT_EQ (moved.children.size(), 4u);
    EXPECT_TRUE (source.children.empty()); // NOLINT: the moved-from state is what is checked
    EXPECT_TRUE (source.columns.empty());
    EXPECT_TRUE (source.areas.isEmpty());
}

// Three edits to a copy: a component label, a colour and the last root child. The original must
// still diff empty against a fresh default and differ from the copy in exactly those three places.
TEST (GuiConfig, CopiesOwnTheirMapsAndTree)
{
    const auto original = GuiConfig::createDefault();
    auto copy = original;

    copy.components["bypass"].label = "Changed";
    copy.colours["stroke"] = juce::Colours::black;
    copy.root.children.pop_back();

    EXPECT_TRUE (GuiConfigDiff::between (original, GuiConfig::createDefault()).isEmpty());
    EXPECT_EQ (GuiConfigDiff::between (original, copy).size(), 3) << describe (GuiConfigDiff::between (original, copy));
}

// Two specs that differ only in bold give fonts of equal height and typeface, and adding bold to
// the plain font yields a font equal to the bold one.
TEST (FontSpec, BoldAndPlainDifferOnlyInStyle)
{
    const GuiConfig::FontSpec plain { 11.0f, false };
    const GuiConfig::FontSpec bold { 11.0f, true };

    const auto plainFont = plain.toFontOptions();
    const auto boldFont = bold.toFontOptions();

    EXPECT_FALSE (plainFont.isBold());
    EXPECT_TRUE (boldFont.isBold());
    EXPECT_EQ (plainFont.getHeight(), 11.0f);
    EXPECT_EQ (boldFont.getHeight(), 11.0f);
    EXPECT_EQ (plainFont.getTypefaceName(), boldFont.getTypefaceName());
    EXPECT_EQ (plainFont.withStyle (juce::Font::bold), boldFont);
}
} // namespace
