/*
 * Checks the embedded GUI description and its generated accessors: its exact bytes, its line
 * endings and its agreement with the repository file, how the lookups answer an exact name, a name
 * with the same hash and wrong names, and that it loads without warnings. It also checks that the
 * loaded config differs from the built-in default only in the listed values and has the layout
 * tree the layout tests' numbers come from.
 */
#include "gui/GuiConfig.h"
#include "resources/KelvarisLumGuiData.h"
#include "support/GuiConfigDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using KelvarisLum::GuiConfig;
using GuiSystem::LayoutNode;
using GuiSystem::SizeValue;
using Kind = SizeValue::Kind;

// The explicit size keeps the trailing zero out of the decoded text.
const juce::String embeddedText()
{
    return juce::String::fromUTF8 (KelvarisLumGuiData::kelvarislum_gui_json, KelvarisLumGuiData::kelvarislum_gui_jsonSize);
}

// A hash of the form hash * 31 + character, each character sign-extended through signed char; the
// unsigned arithmetic wraps modulo 2^32. The HashTwin cases use it to find a second name with the
// same value.
unsigned int resourceNameHash (const std::string& name)
{
    unsigned int hash = 0;

    for (const auto c : name)
        hash = hash * 31u + (unsigned int) (int) (signed char) c;

    return hash;
}

/** A different name that the accessor cannot tell from the resource name: raising one
    character by one and lowering the next by 31 keeps the hash. */
std::string hashTwinOfResourceName()
{
    // Raising a character by one adds 31 to the hash after the final step's multiply by 31, and
    // lowering the next character by 31 takes the same 31 away: the name's ending "on" becomes
    // "pO".
    std::string twin = "kelvarislum_gui_json";
    twin[twin.size() - 2] = (char) (twin[twin.size() - 2] + 1);
    twin[twin.size() - 1] = (char) (twin[twin.size() - 1] - 31);
    return twin;
}

// Component nodes are named by their componentId and containers by their id, so the list mixes
// both kinds in child order.
std::vector<std::string> childComponentIds (const LayoutNode& node)
{
    std::vector<std::string> ids;

    for (const auto& child : node.children)
        ids.push_back ((child.componentId.isNotEmpty() ? child.componentId : child.id).toStdString());

    return ids;
}

// The resource is 9313 bytes of text followed by a zero, with LF line endings only and no byte
// above 127.
TEST (EmbeddedDescription, IsTheLfTextWithATrailingZero)
{
    const auto* text = KelvarisLumGuiData::kelvarislum_gui_json;

    // Asserted first, so the indexed reads up to 9313 below stay within the size just checked.
    ASSERT_EQ (KelvarisLumGuiData::kelvarislum_gui_jsonSize, 9313);
    EXPECT_EQ (std::strlen (text), 9313u);
    EXPECT_EQ (text[9313], '\0');
    EXPECT_EQ (text[0], '{');
    EXPECT_EQ (text[9312], '}');
    EXPECT_EQ (std::count (text, text + 9313, '\r'), 0);
    EXPECT_EQ (std::count (text, text + 9313, '\n'), 406);
    EXPECT_EQ (std::count_if (text, text + 9313, [] (char c) { return (unsigned char) c > 127; }), 0) << "plain ASCII";
}

// The file at the path KELVARIS_GUI_DESCRIPTION_FILE gives must hold the resource's bytes exactly.
TEST (EmbeddedDescription, EqualsTheRepositoryFileByteForByte)
{
    juce::MemoryBlock file;
    ASSERT_TRUE (juce::File (KELVARIS_GUI_DESCRIPTION_FILE).loadFileAsData (file));

    ASSERT_EQ (file.getSize(), 9313u);
    // The size assertion above makes both buffers at least 9313 bytes before memcmp reads them.
    EXPECT_EQ (std::memcmp (file.getData(), KelvarisLumGuiData::kelvarislum_gui_json, file.getSize()), 0);
}

TEST (EmbeddedDescription, ResourceListsNameTheOneResource)
{
    EXPECT_EQ (KelvarisLumGuiData::namedResourceListSize, 1);
    EXPECT_STREQ (KelvarisLumGuiData::namedResourceList[0], "kelvarislum_gui_json");
    EXPECT_STREQ (KelvarisLumGuiData::originalFilenames[0], "kelvaris-lum.gui.json");
}

TEST (EmbeddedDescription, HashTwinReallyIsADifferentNameWithTheSameHash)
{
    EXPECT_NE (hashTwinOfResourceName(), "kelvarislum_gui_json");
    EXPECT_EQ (resourceNameHash (hashTwinOfResourceName()), resourceNameHash ("kelvarislum_gui_json"));
}

// name becomes the test name; lookedUp is the string handed to the accessor and may be null; found
// says whether the lookup must succeed.
struct ResourceCase
{
    const char* name;
    const char* lookedUp;
    bool found;
};

class NamedResource : public ::testing::TestWithParam<ResourceCase> {};

TEST_P (NamedResource, GivesTheBytesOrNullAndZero)
{
    // Seeded with a nonzero value so a miss is seen to write 0 rather than leave size as it was.
    auto size = 12345;
    const auto* bytes = KelvarisLumGuiData::getNamedResource (GetParam().lookedUp, size);

    if (GetParam().found)
    {
        EXPECT_EQ (bytes, KelvarisLumGuiData::kelvarislum_gui_json);
        EXPECT_EQ (size, 9313);
    }
    else
    {
        EXPECT_EQ (bytes, nullptr);
        EXPECT_EQ (size, 0);
    }
}

// Kept at namespace scope so the c_str pointers stored in the cases below stay valid for the whole
// run.
const std::string hashTwin = hashTwinOfResourceName();

// Only the exact resource name and its hash twin find the bytes; the original file name, a change
// of case, a prefix, an empty name and null all give null and size 0.
INSTANTIATE_TEST_SUITE_P (Accessor, NamedResource, ::testing::Values (
    ResourceCase { "ResourceName", "kelvarislum_gui_json", true },
    ResourceCase { "HashTwin", hashTwin.c_str(), true },
    ResourceCase { "FileName", "kelvaris-lum.gui.json", false },
    ResourceCase { "UpperCase", "KELVARISLUM_GUI_JSON", false },
    ResourceCase { "Prefix", "kelvarislum_gui", false },
    ResourceCase { "Empty", "", false },
    ResourceCase { "Null", nullptr, false }),
    [] (const auto& info) { return std::string (info.param.name); });

class OriginalFilename : public ::testing::TestWithParam<ResourceCase> {};

// Unlike getNamedResource, this lookup must give null for the hash twin, so it needs the name
// itself to match and not only its hash.
TEST_P (OriginalFilename, OnlyForTheExactResourceName)
{
    const auto* fileName = KelvarisLumGuiData::getNamedResourceOriginalFilename (GetParam().lookedUp);

    if (GetParam().found)
        EXPECT_STREQ (fileName, "kelvaris-lum.gui.json");
    else
        EXPECT_EQ (fileName, nullptr);
}

INSTANTIATE_TEST_SUITE_P (Accessor, OriginalFilename, ::testing::Values (
    ResourceCase { "ResourceName", "kelvarislum_gui_json", true },
    ResourceCase { "HashTwin", hashTwin.c_str(), false },
    ResourceCase { "FileName", "kelvaris-lum.gui.json", false },
    ResourceCase { "UpperCase", "KELVARISLUM_GUI_JSON", false },
    ResourceCase { "Empty", "", false },
    ResourceCase { "Null", nullptr, false }),
    [] (const auto& info) { return std::string (info.param.name); });

// A clean load: ok, no error text and no warnings, not even ones that leave ok true.
TEST (EmbeddedDescription, LoadsWithoutWarnings)
{
    const auto result = GuiConfig::loadFromJson (embeddedText());

    EXPECT_TRUE (result.ok);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_TRUE (result.warnings.isEmpty()) << result.warnings.joinIntoString (", ");
}

// The expected config starts from the built-in default, so any field of the loaded config not set
// below must equal the default's value.
TEST (EmbeddedDescription, DiffersFromTheDefaultOnlyWhereIntended)
{
    auto expected = GuiConfig::createDefault();
    expected.colours["background"] = juce::Colour (19, 20, 27);
    expected.buttonStyle.radius = 5.0f;
    expected.buttonStyle.borderWidth = 2.0f;
    expected.knobStyle.labelPosition = "left";
    expected.knobStyle.valuePosition = "right";
    expected.knobStyle.valueHeight = 15;
    expected.components["rightPanel"].label = "Global Controls";
    expected.components["rightPanelHint"].label = "";

    const std::pair<const char*, int> widths[] = {
        { "title", 160 }, { "bypass", 74 }, { "hold", 74 }, { "learn", 74 }, { "clear", 74 }, { "root", 58 },
        { "mode", 112 }, { "centerTarget", 56 }, { "rootCombo", 70 }, { "modeCombo", 100 },
        { "centerTargetCombo", 70 }, { "notes", 78 }, { "harmonics", 78 }, { "noteGridFilterCombo", 132 }
    };
    const std::pair<const char*, int> heights[] = {
        { "center", 50 }, { "midi", 50 }, { "freqOffset", 74 }, { "freqSpread", 74 }, { "stereoSpread", 74 },
        { "steepness", 74 }, { "resonance", 74 }, { "noise", 74 }, { "mix", 74 }, { "gain", 74 }, { "match", 53 }
    };

    for (const auto& [id, width] : widths)
        expected.components[id].width = width;

    for (const auto& [id, height] : heights)
        expected.components[id].height = height;

    // Only the config is taken here; the load itself is checked by LoadsWithoutWarnings.
    const auto loaded = GuiConfig::loadFromJson (embeddedText()).config;
    const auto differences = KelvarisLumTest::GuiConfigDiff::between (loaded, expected, false);
    EXPECT_TRUE (differences.isEmpty()) << KelvarisLumTest::describe (differences);
}

// A two-column grid, a fractional column and a 250-pixel one, over three rows whose outer two are
// 50 high; every area row names right last, so the right panel spans all three rows. These are the
// embedded tree's 250-pixel column and 50-pixel bars in the layout tests.
TEST (EmbeddedDescription, LayoutTree)
{
    const auto loaded = GuiConfig::loadFromJson (embeddedText()).config;
    const auto& root = loaded.root;

    EXPECT_EQ (root.type, LayoutNode::Type::grid);
    EXPECT_EQ (root.padding.left, 5);
    EXPECT_EQ (root.gap, 5.0f);
    ASSERT_EQ (root.columns.size(), 2u);
    EXPECT_EQ (root.columns[0].kind, Kind::fraction);
    EXPECT_EQ (root.columns[0].value, 1.0f);
    EXPECT_EQ (root.columns[1].kind, Kind::pixels);
    EXPECT_EQ (root.columns[1].value, 250.0f);
    ASSERT_EQ (root.rows.size(), 3u);
    EXPECT_EQ (root.rows[0].value, 50.0f);
    EXPECT_EQ (root.rows[2].value, 50.0f);
    EXPECT_EQ (root.areas, juce::StringArray ("top right", "spectrum right", "status right"));
    ASSERT_EQ (childComponentIds (root), (std::vector<std::string> { "topPanel", "spectrum", "rightPanel", "statusPanel" }));

    // Children are indexed by position; the assertion on the child ids above makes these indexes
    // valid.
    const auto& topPanel = root.children[0];
    EXPECT_EQ (topPanel.padding.top, 5);
    EXPECT_EQ (topPanel.padding.left, 5);
    EXPECT_EQ (childComponentIds (topPanel), (std::vector<std::string> { "title", "bypass", "hold", "learn", "clear" }));
    EXPECT_TRUE (topPanel.children[0].id.isEmpty()) << "component nodes name only their component";

    const auto& spectrum = root.children[1];
    EXPECT_EQ (spectrum.margin.top, 0);
    EXPECT_EQ (spectrum.margin.bottom, 0);
    EXPECT_EQ (spectrum.grow, 0.0f);

    const auto& rightPanel = root.children[2];
    EXPECT_EQ (rightPanel.padding.top, 50);
    EXPECT_EQ (rightPanel.padding.right, 5);
    EXPECT_EQ (rightPanel.gap, 2.0f);
    EXPECT_EQ (childComponentIds (rightPanel),
               (std::vector<std::string> { "tuningLabels", "tuningCombos", "center", "midi", "freqOffset", "freqSpread",
                                           "stereoSpread", "steepness", "resonance", "noise", "mix", "gain", "match" }));
    // The caption row asks for 25 and match for 53; the layout tests' row heights are derived from
    // what these rows ask for.
    EXPECT_EQ (rightPanel.children[0].height.value, 25.0f);
    EXPECT_EQ (rightPanel.children[1].gap, 5.0f);
    EXPECT_EQ (rightPanel.children[12].height.value, 53.0f);

    const auto& statusPanel = root.children[3];
    EXPECT_EQ (statusPanel.padding.top, 5);
    EXPECT_EQ (statusPanel.padding.right, 2);
    EXPECT_EQ (childComponentIds (statusPanel),
               (std::vector<std::string> { "status", "notes", "noteGridFilterCombo", "harmonics" }));

    EXPECT_EQ (loaded.component ("rightPanel").label, "Global Controls");
    EXPECT_TRUE (loaded.component ("rightPanelHint").label.isEmpty());
}
} // namespace
