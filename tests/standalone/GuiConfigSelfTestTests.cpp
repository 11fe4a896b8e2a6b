/*
 * Tests the GUI config schema helpers and the config self-test. describeField is checked row by
 * row for the kind, step and choice list it gives a path and value, and the schema's word lists
 * and suffix and colour helpers are checked directly. The self-test runs once with the real
 * loader, then with faultyLoader, which a global setting steers into one mistake at a time. Each
 * mistake must make the self-test fail with the message of the check that catches it. With no
 * mistake set, the self-test must pass and leave the error text untouched.
 */
#include <gtest/gtest.h>

#include "standalone/GuiConfigSelfTest.h"

namespace
{
using KelvarisLum::GuiConfig;
using KelvarisLum::GuiConfigLoadResult;
using KelvarisLum::GuiFieldKind;
using KelvarisLum::GuiFieldSchema;

//============================================================================== field schema
struct FieldCase
{
    const char* name;
    const char* path;
    // A var, so one path can be tried with string, number, boolean, array and void values.
    juce::var value;
    GuiFieldKind kind;
    // Expected edit step: 0.01 for alpha paths and 1.0 for every other row.
    double step;
    // Empty unless the kind is choice.
    juce::StringArray choices;
};

class DescribeField : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P (DescribeField, ClassifiesByPathAndValue)
{
    const auto& c = GetParam();
    // A default-built schema supplies the word lists.
    const auto description = KelvarisLum::describeField (GuiFieldSchema(), c.path, c.value);

    EXPECT_EQ (description.kind, c.kind);
    EXPECT_DOUBLE_EQ (description.step, c.step);
    EXPECT_EQ (description.choices, c.choices);
}

const juce::StringArray nodeTypes { "grid", "flex", "component", "spacer" };
// The six words the schema must hold for label and value positions.
const juce::StringArray textPositions { "top", "bottom", "left", "right", "inside", "hidden" };
const juce::StringArray alignModes { "stretch", "start", "end", "center" };

// The value's type decides before the path: a node type given as a boolean is a boolean, and a
// colour path holding a number is a number. Alpha is found in any case, as in "ALPHA", but the
// colour prefix must be exactly "theme.colors.". A choice keeps its full list even for a value
// outside it, such as "none" for a value position. Arrays and void values are other.
const FieldCase fieldCases[] = {
    { "NodeTypeString", "ui.children[0].type", "flex", GuiFieldKind::choice, 1.0, nodeTypes },
    { "NodeTypeNumber", "ui.children[0].type", 3, GuiFieldKind::choice, 1.0, nodeTypes },
    { "NodeTypeBoolean", "ui.children[0].type", true, GuiFieldKind::boolean, 1.0, {} },
    { "Direction", "ui.direction", "row", GuiFieldKind::choice, 1.0, { "row", "row-reverse", "column", "column-reverse" } },
    { "Wrap", "ui.wrap", "wrap", GuiFieldKind::choice, 1.0, { "none", "wrap", "wrap-reverse" } },
    { "JustifyContent", "ui.justifyContent", "end", GuiFieldKind::choice, 1.0,
      { "start", "end", "center", "space-between", "space-around" } },
    { "AlignItems", "ui.alignItems", "end", GuiFieldKind::choice, 1.0, alignModes },
    { "AlignSelf", "ui.children[1].alignSelf", "end", GuiFieldKind::choice, 1.0, alignModes },
    { "JustifySelf", "ui.children[1].justifySelf", "end", GuiFieldKind::choice, 1.0, alignModes },
    { "LabelPosition", "theme.styles.knob.labelPosition", "left", GuiFieldKind::choice, 1.0, textPositions },
    { "ValuePosition", "theme.styles.knob.valuePosition", "none", GuiFieldKind::choice, 1.0, textPositions },
    { "AlphaNumber", "theme.styles.knob.backgroundAlpha", 0.9, GuiFieldKind::number, 0.01, {} },
    { "AlphaInAnyCase", "theme.styles.spectrum.ALPHA", 1, GuiFieldKind::number, 0.01, {} },
    { "PlainNumber", "theme.styles.knob.arcThickness", 4, GuiFieldKind::number, 1.0, {} },
    { "Int64Number", "window.design[0]", (juce::int64) 900, GuiFieldKind::number, 1.0, {} },
    { "FontBold", "theme.fonts.title.bold", true, GuiFieldKind::boolean, 1.0, {} },
    { "Colour", "theme.colors.background", "#101820", GuiFieldKind::colour, 1.0, {} },
    { "ColourAsNumber", "theme.colors.background", 5, GuiFieldKind::number, 1.0, {} },
    { "ColourPathInOtherCase", "theme.Colors.background", "#101820", GuiFieldKind::text, 1.0, {} },
    { "Label", "ui.children[0].label", "Mix", GuiFieldKind::text, 1.0, {} },
    { "Children", "ui.children", juce::var (juce::Array<juce::var> { 1, 2 }), GuiFieldKind::other, 1.0, {} },
    { "Empty", "ui.children[0].grow", juce::var(), GuiFieldKind::other, 1.0, {} },
};

INSTANTIATE_TEST_SUITE_P (Fields, DescribeField, ::testing::ValuesIn (fieldCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (GuiFieldSchemaWords, TextPositionsHoldOnlyTheSixWords)
{
    const GuiFieldSchema schema;
    EXPECT_EQ (schema.textPositions, textPositions);

    // Words a user might expect for a position are not accepted.
    for (const auto* word : { "none", "off", "above", "below", "center", "centre" })
        EXPECT_FALSE (schema.textPositions.contains (word)) << word;
}

TEST (GuiFieldSchemaHelpers, SuffixAndColourTestsAreCaseSensitive)
{
    EXPECT_TRUE (KelvarisLum::pathEndsWithAny ("ui.alignSelf", { ".alignItems", ".alignSelf" }));
    // A difference in case alone makes the suffix miss.
    EXPECT_FALSE (KelvarisLum::pathEndsWithAny ("ui.alignself", { ".alignItems", ".alignSelf" }));
    // An empty suffix list matches nothing.
    EXPECT_FALSE (KelvarisLum::pathEndsWithAny ("ui.alignSelf", {}));

    EXPECT_TRUE (KelvarisLum::isColourField ("theme.colors.accent", "#fff"));
    // A colour needs a string value.
    EXPECT_FALSE (KelvarisLum::isColourField ("theme.colors.accent", 3));
    EXPECT_FALSE (KelvarisLum::isColourField ("theme.colours.accent", "#fff"));
    // The colour prefix must start the path, not merely appear in it.
    EXPECT_FALSE (KelvarisLum::isColourField ("x.theme.colors.accent", "#fff"));
}

TEST (GuiFieldSchemaProbes, PassAndLeaveTheErrorText)
{
    juce::String error ("untouched");
    // On success the error text is not written.
    EXPECT_TRUE (KelvarisLum::runGuiFieldSchemaTest (error));
    EXPECT_EQ (error, "untouched");
}

//============================================================================== self-test
TEST (GuiConfigSelfTestWithRealLoader, PassesAndLeavesTheErrorText)
{
    juce::String error ("untouched");
    // Streaming the error shows the self-test's message if it fails.
    EXPECT_TRUE (KelvarisLum::runGuiConfigSelfTest (error)) << error;
    EXPECT_EQ (error, "untouched");
}

/** What a stand-in loader gets wrong. */
enum class LoaderFault
{
    // With none, faultyLoader answers every description as a correct loader would.
    none,
    rejectsCompleteDescription,
    dropsALabel,
    keepsDefaultDesignWidth,
    ignoresKnobPositions,
    dropsDefaultLayout,
    acceptsBadColour,
    acceptsBadSize,
    acceptsUnknownComponent
};

// faultyLoader is passed by address, so the chosen mistake reaches it through this global; each
// parameterised test sets it and TearDown resets it.
LoaderFault currentFault = LoaderFault::none;

/** A stand-in loader that answers the self-test's six descriptions as a correct loader would,
    except for the one fault it is told to make. */
GuiConfigLoadResult faultyLoader (const juce::String& text)
{
    // Every answer starts from the default config with one root child, marked accepted; the
    // branches below change only what a description sets.
    GuiConfigLoadResult result;
    result.config = GuiConfig::createDefault();
    result.config.root.children.resize (1);
    result.ok = true;

    auto& config = result.config;

    // Descriptions are told apart by a text each one carries, tried in this order, so the first
    // match wins.
    if (text.contains ("\"design\""))
    {
        if (currentFault == LoaderFault::rejectsCompleteDescription)
        {
            result.ok = false;
            // The self-test puts "valid GUI JSON failed: " before this text, giving the message in
            // the table below.
            result.error = "ui.children[0]: broken";
            return result;
        }

        // 900 is the width the complete description asks for; the mistake leaves 1180 in its
        // place.
        config.designWidth = currentFault == LoaderFault::keepsDefaultDesignWidth ? 1180 : 900;
        config.root.columns.resize (2);
        config.components["mix"].label = "Mix";
        // An empty label is what the self-test must notice for this mistake.
        config.components["gain"].label = currentFault == LoaderFault::dropsALabel ? "" : "Output";
        config.components["match"].label = "Match";
        config.knobStyle.arcThickness = 5.0f;
    }
    else if (text.contains ("labelPosition"))
    {
        if (currentFault != LoaderFault::ignoresKnobPositions)
        {
            config.knobStyle.labelPosition = "left";
            config.knobStyle.valuePosition = "inside";
        }

        // Set whatever the mistake, so only the positions can make the knob check fail.
        config.knobStyle.sideTextWidth = 72;
        config.knobStyle.textGap = 4;
    }
    else if (text.contains ("#112233"))
    {
        // Clearing the one child breaks the partial-description check, which expects the default
        // layout kept.
        if (currentFault == LoaderFault::dropsDefaultLayout)
            config.root.children.clear();
    }
    else if (text.contains ("\"blue\""))
    {
        // Each invalid description is rejected unless the matching mistake says to accept it.
        result.ok = currentFault == LoaderFault::acceptsBadColour;
    }
    else if (text.contains ("\"wide\""))
    {
        result.ok = currentFault == LoaderFault::acceptsBadSize;
    }
    else if (text.contains ("doesNotExist"))
    {
        result.ok = currentFault == LoaderFault::acceptsUnknownComponent;
    }

    return result;
}

struct LoaderFaultCase
{
    const char* name;
    LoaderFault fault;
    bool passes;
    // Expected error text after the run; "untouched" means the self-test wrote nothing.
    const char* message;
};

class GuiConfigSelfTestLoader : public ::testing::TestWithParam<LoaderFaultCase>
{
protected:
    // Resets the global so later tests see a correct loader.
    void TearDown() override { currentFault = LoaderFault::none; }
};

TEST_P (GuiConfigSelfTestLoader, ReportsTheLoadersFault)
{
    currentFault = GetParam().fault;

    juce::String error ("untouched");
    // faultyLoader replaces the real loader for every description the self-test sends.
    EXPECT_EQ (KelvarisLum::runGuiConfigSelfTest (error, &faultyLoader), GetParam().passes);
    // A passing run leaves "untouched"; a failing one replaces it with the message of its failing
    // check.
    EXPECT_EQ (error, juce::String (GetParam().message));
}

// DropsALabel and KeepsDefaultDesignWidth share one message because the same check on the complete
// description catches both.
const LoaderFaultCase loaderFaultCases[] = {
    { "CorrectLoader", LoaderFault::none, true, "untouched" },
    { "RejectsCompleteDescription", LoaderFault::rejectsCompleteDescription, false,
      "valid GUI JSON failed: ui.children[0]: broken" },
    { "DropsALabel", LoaderFault::dropsALabel, false, "valid GUI JSON did not apply expected values" },
    { "KeepsDefaultDesignWidth", LoaderFault::keepsDefaultDesignWidth, false, "valid GUI JSON did not apply expected values" },
    { "IgnoresKnobPositions", LoaderFault::ignoresKnobPositions, false, "knob layout JSON did not apply expected values" },
    { "DropsDefaultLayout", LoaderFault::dropsDefaultLayout, false, "partial GUI JSON did not keep defaults" },
    { "AcceptsBadColour", LoaderFault::acceptsBadColour, false, "invalid GUI color was accepted" },
    { "AcceptsBadSize", LoaderFault::acceptsBadSize, false, "invalid GUI size was accepted" },
    { "AcceptsUnknownComponent", LoaderFault::acceptsUnknownComponent, false, "unknown component ID was accepted" },
};

// Each row's name becomes the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P (Faults, GuiConfigSelfTestLoader, ::testing::ValuesIn (loaderFaultCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
