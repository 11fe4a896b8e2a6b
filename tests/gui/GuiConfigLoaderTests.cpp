/*
 * Pins the observable behaviour of GuiConfig::loadFromJson with fixed inputs. The behaviour
 * covered is the exact error text for each kind of bad value, and the nesting, member and digit
 * limits enforced ahead of the JSON parser. It also covers rounding and clamping of window and
 * style numbers, and the order in which ignored keys are warned about. Parameterised suites
 * (DocumentErrors, WindowSizes, ColourForms, InputTraceFallback) pair an input with expected
 * fields, and a lambda names each instance by its name field. Several tests compare a result with
 * createDefault through GuiConfigDiff, which shows that a refused or empty load leaves the
 * defaults untouched. Other tests show that values and warnings gathered before an error remain in
 * the result.
 */
#include "gui/GuiConfig.h"
#include "support/GuiConfigDiff.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
using KelvarisLum::GuiConfig;
using KelvarisLumTest::describe;
using KelvarisLumTest::GuiConfigDiff;

// name becomes the test instance name, json is the whole input text, and error must match the
// loader's text exactly.
struct ErrorCase
{
    const char* name;
    const char* json;
    const char* error;
};

// Lets gtest print the input JSON instead of raw bytes when a case fails.
void PrintTo (const ErrorCase& c, std::ostream* os) { *os << c.json; }

class DocumentErrors : public ::testing::TestWithParam<ErrorCase> {};

// Only ok and error are checked here, not what config holds after the failure.
TEST_P (DocumentErrors, StopTheLoadWithTheirText)
{
    const auto result = GuiConfig::loadFromJson (GetParam().json);

    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, GetParam().error);
}

// Each document has one faulty value, so the expected text is the first error the loader reaches.
// In the digit cases the member "x" is only an ignored key, yet the load still fails on the
// number's digits. Those cases show that 19 leading digits are already too many, and that ten
// exponent digits are too many as well.
INSTANTIATE_TEST_SUITE_P (Loader, DocumentErrors, ::testing::Values (
    ErrorCase { "EmptyText", "", "top level must be an object" },
    ErrorCase { "BlankText", " \n\t ", "top level must be an object" },
    ErrorCase { "ArrayTopLevel", "[1, 2]", "top level must be an object" },
    ErrorCase { "WindowArray", R"({"window": []})", "window must be an object" },
    ErrorCase { "WindowNull", R"({"window": null})", "window must be an object" },
    ErrorCase { "ThemeNumber", R"({"theme": 5})", "theme must be an object" },
    ErrorCase { "DesignOneElement", R"({"window": {"design": [1180]}})", "window.design must be [width, height]" },
    ErrorCase { "MinThreeElements", R"({"window": {"min": [1, 2, 3]}})", "window.min must be [width, height]" },
    ErrorCase { "MaxObject", R"({"window": {"max": {"w": 1, "h": 2}}})", "window.max must be [width, height]" },
    ErrorCase { "DesignNumber", R"({"window": {"design": 1180}})", "window.design must be [width, height]" },
    ErrorCase { "DesignString", R"({"window": {"design": ["wide", 740]}})", "window.design must contain numbers" },
    ErrorCase { "MinTrue", R"({"window": {"min": [900, true]}})", "window.min must contain numbers" },
    ErrorCase { "MaxNull", R"({"window": {"max": [null, 1380]}})", "window.max must contain numbers" },
    ErrorCase { "ColorsArray", R"({"theme": {"colors": ["#000000"]}})", "theme.colors must be an object" },
    ErrorCase { "ColourNumber", R"({"theme": {"colors": {"blue": 255}}})", "theme.colors.blue must be a hex string" },
    ErrorCase { "ColourNull", R"({"theme": {"colors": {"red": null}}})", "theme.colors.red must be a hex string" },
    ErrorCase { "ColourThreeDigits", R"({"theme": {"colors": {"x": "#abc"}}})", "theme.colors.x must be #RRGGBB or #RRGGBBAA" },
    ErrorCase { "ColourDoubledHash", R"({"theme": {"colors": {"x": "##112233"}}})", "theme.colors.x must be #RRGGBB or #RRGGBBAA" },
    ErrorCase { "ColourWord", R"({"theme": {"colors": {"x": "blue"}}})", "theme.colors.x must be #RRGGBB or #RRGGBBAA" },
    ErrorCase { "ColourInnerBlank", R"({"theme": {"colors": {"x": "#112 233"}}})", "theme.colors.x must be #RRGGBB or #RRGGBBAA" },
    ErrorCase { "ColourSevenDigits", R"({"theme": {"colors": {"x": "1122334"}}})", "theme.colors.x must be #RRGGBB or #RRGGBBAA" },
    ErrorCase { "ColourNotHex", R"({"theme": {"colors": {"x": "GG0000"}}})", "theme.colors.x must be #RRGGBB or #RRGGBBAA" },
    ErrorCase { "FontsNumber", R"({"theme": {"fonts": 3}})", "theme.fonts must be an object" },
    ErrorCase { "FontArray", R"({"theme": {"fonts": {"title": [18, true]}}})", "theme.fonts.title must be an object" },
    ErrorCase { "FontSizeString", R"({"theme": {"fonts": {"status": {"size": "13"}}}})", "theme.fonts.status.size must be a number" },
    ErrorCase { "FontSizeBool", R"({"theme": {"fonts": {"gridLabel": {"size": true}}}})", "theme.fonts.gridLabel.size must be a number" },
    ErrorCase { "FontBoldNumber", R"({"theme": {"fonts": {"harmonicLabel": {"bold": 1}}}})", "theme.fonts.harmonicLabel.bold must be true or false" },
    ErrorCase { "FontBoldString", R"({"theme": {"fonts": {"knobValue": {"bold": "true"}}}})", "theme.fonts.knobValue.bold must be true or false" },
    ErrorCase { "StylesString", R"({"theme": {"styles": "flat"}})", "theme.styles must be an object" },
    ErrorCase { "ButtonArray", R"({"theme": {"styles": {"button": []}}})", "theme.styles.button must be an object" },
    ErrorCase { "KnobNull", R"({"theme": {"styles": {"knob": null}}})", "theme.styles.knob must be an object" },
    ErrorCase { "PanelNumber", R"({"theme": {"styles": {"panel": 1}}})", "theme.styles.panel must be an object" },
    ErrorCase { "SpectrumBool", R"({"theme": {"styles": {"spectrum": false}}})", "theme.styles.spectrum must be an object" },
    ErrorCase { "ButtonRadiusString", R"({"theme": {"styles": {"button": {"radius": "5"}}}})", "theme.styles.button.radius must be a number" },
    ErrorCase { "ButtonPaddingBool", R"({"theme": {"styles": {"button": {"textPaddingY": false}}}})", "theme.styles.button.textPaddingY must be a number" },
    ErrorCase { "KnobLabelHeightNull", R"({"theme": {"styles": {"knob": {"labelHeight": null}}}})", "theme.styles.knob.labelHeight must be a number" },
    ErrorCase { "KnobPositionNumber", R"({"theme": {"styles": {"knob": {"labelPosition": 1}}}})", "theme.styles.knob.labelPosition must be a string" },
    ErrorCase { "KnobShowValueNumber", R"({"theme": {"styles": {"knob": {"showValue": 1}}}})", "theme.styles.knob.showValue must be true or false" },
    ErrorCase { "KnobLabelPositionWord", R"({"theme": {"styles": {"knob": {"labelPosition": "middle"}}}})",
                "theme.styles.knob label/value position must be top, bottom, left, right, inside, or hidden" },
    ErrorCase { "KnobValuePositionEmpty", R"({"theme": {"styles": {"knob": {"valuePosition": ""}}}})",
                "theme.styles.knob label/value position must be top, bottom, left, right, inside, or hidden" },
    ErrorCase { "PanelHeaderHeightString", R"({"theme": {"styles": {"panel": {"headerHeight": "30px"}}}})", "theme.styles.panel.headerHeight must be a number" },
    ErrorCase { "SpectrumInputTraceNull", R"({"theme": {"styles": {"spectrum": {"inputTraceAlpha": null}}}})", "theme.styles.spectrum.inputTraceAlpha must be a number" },
    ErrorCase { "SpectrumLastKeyArray", R"({"theme": {"styles": {"spectrum": {"nodeHaloAlpha": [0.2]}}}})", "theme.styles.spectrum.nodeHaloAlpha must be a number" },
    ErrorCase { "UiNull", R"({"ui": null})", "ui must be an object" },
    // Numbers on which the framework's parser overflows its integers; the first one the fuzz
    // target for this loader found.
    ErrorCase { "TwentyLeadingDigits", R"({"window": {"max": [2200, 44444444444444444444]}})",
                "a number has more digits than can be read" },
    ErrorCase { "NineteenLeadingDigits", R"({"x": 9999999999999999999})", "a number has more digits than can be read" },
    ErrorCase { "NineteenLeadingDigitsBeforeAFraction", R"({"x": -1234567890123456789.5})", "a number has more digits than can be read" },
    ErrorCase { "ExponentOfTenDigits", R"({"x": 1e0000000001})", "a number has more digits than can be read" }),
    [] (const auto& info) { return std::string (info.param.name); });

// The framework's parser recurses once a level: 50,000 levels overflowed the stack.
TEST (Loader, NestingBeyondTheLimitIsRefusedBeforeTheParser)
{
    // One "{" plus levels - 1 brackets gives exactly levels of nesting: nested (3) is {"x": [[]]},
    // three levels deep.
    const auto nested = [] (int levels)
    {
        return "{\"x\": " + juce::String::repeatedString ("[", levels - 1) + juce::String::repeatedString ("]", levels - 1) + "}";
    };

    // 128 levels is the deepest text accepted. The loop shows that 129 is refused with the limit
    // text and the default config.
    EXPECT_TRUE (GuiConfig::loadFromJson (nested (128)).ok);

    for (const auto levels : { 129, 50000 })
    {
        const auto result = GuiConfig::loadFromJson (nested (levels));
        EXPECT_FALSE (result.ok) << levels;
        EXPECT_EQ (result.error, "arrays and objects nest more than 128 levels deep") << levels;
        EXPECT_TRUE (GuiConfigDiff::between (result.config, GuiConfig::createDefault()).isEmpty());
    }
}

// The framework's parser takes time with the square of the members: 20,000 names in one
// object took seconds.
TEST (Loader, MembersBeyondTheLimitAreRefusedBeforeTheParser)
{
    // "x" and count - 1 members inside it.
    const auto withMembers = [] (int count)
    {
        // The text holds x, y and count - 1 members inside x, count + 1 in all. So withMembers
        // (4095) has 4096 members and loads, while withMembers (4096) has 4097 and is refused.
        juce::StringArray members;

        for (int i = 1; i < count; ++i)
            members.add ("\"k" + juce::String (i) + "\": 0");

        // "a:b" would push the 4095 case over the limit if colons inside strings were counted as
        // members.
        return "{\"x\": {" + members.joinIntoString (", ") + "}, \"y\": \"a:b\"}";
    };

    EXPECT_TRUE (GuiConfig::loadFromJson (withMembers (4095)).ok) << "a colon in a string counts for nothing";

    for (const auto count : { 4096, 100000 })
    {
        const auto result = GuiConfig::loadFromJson (withMembers (count));
        EXPECT_FALSE (result.ok) << count;
        EXPECT_EQ (result.error, "objects hold more than 4096 members in all") << count;
    }
}

TEST (Loader, NumbersUpToWhatTheParserReadsAreRead)
{
    // 18 integer digits and a nine-digit exponent are still read. The quoted 18 digits are a
    // string, and everything under "x" is only warned about, not used.
    const auto result = GuiConfig::loadFromJson (
        R"({"theme": {"fonts": {"title": {"size": 123456789012345678}, "status": {"size": 1.23456789012345678901234e-000000002}}},)"
        R"( "x": ["999999999999999999", 1e999999999]})");

    ASSERT_TRUE (result.ok) << result.error;
    // Exact comparison with the float the written integer converts to, so no precision beyond a
    // float is claimed.
    EXPECT_EQ (result.config.titleFont.size, 123456789012345678.0f);
    EXPECT_FLOAT_EQ (result.config.statusFont.size, 0.0123456789f);
}

TEST (Loader, ParserFailureGivesTheParserTextAndTheDefault)
{
    // The text stops after "theme": , so juce::JSON itself rejects it and the loader must pass on
    // that same message.
    const juce::String text = R"({"window": {"design": [1180, 740]}, "theme": )";
    juce::var ignored;
    const auto parserResult = juce::JSON::parse (text, ignored);
    ASSERT_TRUE (parserResult.failed());

    const auto result = GuiConfig::loadFromJson (text);

    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, parserResult.getErrorMessage());
    EXPECT_TRUE (result.warnings.isEmpty());
    EXPECT_TRUE (GuiConfigDiff::between (result.config, GuiConfig::createDefault()).isEmpty());
}

TEST (Loader, NonObjectTopLevelLeavesTheDefaultAndNoWarnings)
{
    const auto result = GuiConfig::loadFromJson (R"([{"Window": 1}])");

    EXPECT_EQ (result.error, "top level must be an object");
    EXPECT_TRUE (result.warnings.isEmpty());
    EXPECT_TRUE (GuiConfigDiff::between (result.config, GuiConfig::createDefault()).isEmpty());
}

TEST (Loader, EmptyObjectLoadsTheDefault)
{
    const auto result = GuiConfig::loadFromJson ("{}");

    EXPECT_TRUE (result.ok);
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_TRUE (result.warnings.isEmpty());
    EXPECT_TRUE (GuiConfigDiff::between (result.config, GuiConfig::createDefault()).isEmpty())
        << describe (GuiConfigDiff::between (result.config, GuiConfig::createDefault()));
}

// Top-level keys are matched case-sensitively: "Window" is warned about, and designWidth keeps its
// default of 1180.
TEST (Loader, DifferentlyCasedTopLevelKeyIsOnlyWarned)
{
    const auto result = GuiConfig::loadFromJson (R"({"Window": {"design": [1000, 600]}})");

    EXPECT_TRUE (result.ok);
    EXPECT_EQ (result.warnings, juce::StringArray ("root.Window is ignored"));
    EXPECT_EQ (result.config.designWidth, 1180);
}

// The order of warnings follows the loader, not the document. In each object, unknown keys are
// warned first and then known sections are read in a fixed order: the styles come out as button,
// knob, panel, spectrum though written otherwise. A colour with any name, here anyName, is
// accepted without a warning.
TEST (Loader, WarningsFollowTheReadingOrder)
{
    const auto result = GuiConfig::loadFromJson (R"({
        "zeta": 1,
        "window": {"size": 1, "design": [1180, 740]},
        "theme": {
            "extra": 1,
            "colors": {"anyName": "#000000"},
            "fonts": {"huge": {}, "title": {"size": 18, "italic": true}},
            "styles": {
                "slider": {},
                "spectrum": {"fill": 1},
                "button": {"glow": 1},
                "panel": {"shadow": 1},
                "knob": {"spin": 1}
            }
        },
        "ui": {"type": "grid", "colour": 1, "children": [{"componentId": "title", "font": 2}]}
    })");

    EXPECT_TRUE (result.ok) << result.error;
    const juce::StringArray expected {
        "root.zeta is ignored",
        "window.size is ignored",
        "theme.extra is ignored",
        "theme.fonts.huge is ignored",
        "theme.fonts.title.italic is ignored",
        "theme.styles.slider is ignored",
        "theme.styles.button.glow is ignored",
        "theme.styles.knob.spin is ignored",
        "theme.styles.panel.shadow is ignored",
        "theme.styles.spectrum.fill is ignored",
        "ui.colour is ignored",
        "ui.children[0].font is ignored"
    };
    EXPECT_EQ (result.warnings, expected);
}

TEST (Loader, WarningsBeforeAnErrorStay)
{
    // Warnings collected before the failing colour stay in the result next to the error.
    const auto result = GuiConfig::loadFromJson (R"({"Ui": 1, "theme": {"colours": {}, "colors": {"a": 1}}})");

    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, "theme.colors.a must be a hex string");
    EXPECT_EQ (result.warnings, juce::StringArray ("root.Ui is ignored", "theme.colours is ignored"));
}

// The design of 50 survives here although a successful load raises it to 100 (see
// TinyMinimumRaised). Values read before an error are kept, and the clamping step is not run.
TEST (Loader, ValuesReadBeforeAnErrorStayAndAreNotPutInOrder)
{
    const auto result = GuiConfig::loadFromJson (R"({
        "window": {"design": [50, 60], "min": [50, 50]},
        "theme": {"colors": {"panel": "#010203", "broken": "#12"}}
    })");

    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, "theme.colors.broken must be #RRGGBB or #RRGGBBAA");
    EXPECT_EQ (result.config.designWidth, 50);
    EXPECT_EQ (result.config.minWidth, 50);
    EXPECT_EQ (result.config.minHeight, 50);
    EXPECT_EQ (result.config.colour ("panel"), juce::Colour (1, 2, 3));
}

TEST (Loader, KnobValuesAreStoredBeforeThePositionTest)
{
    // labelHeight and showValue come after labelPosition in the text, yet are still stored. So the
    // position check runs only after all knob keys have been read.
    const auto result = GuiConfig::loadFromJson (
        R"({"theme": {"styles": {"knob": {"labelPosition": "middle", "labelHeight": 21, "showValue": false}}}})");

    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.config.knobStyle.labelPosition, "middle");
    EXPECT_EQ (result.config.knobStyle.labelHeight, 21);
    EXPECT_FALSE (result.config.knobStyle.showValue);
}

// window is the value placed under the "window" key, and the six ints are the expected fields
// after the load.
struct WindowCase
{
    const char* name;
    const char* window;
    int designWidth, designHeight, minWidth, minHeight, maxWidth, maxHeight;
};

void PrintTo (const WindowCase& c, std::ostream* os) { *os << c.window; }

class WindowSizes : public ::testing::TestWithParam<WindowCase> {};

TEST_P (WindowSizes, AreRoundedAndPutInOrder)
{
    const auto& c = GetParam();
    const auto result = GuiConfig::loadFromJson (juce::String (R"({"window": )") + c.window + "}");
    ASSERT_TRUE (result.ok) << result.error;

    const auto& config = result.config;
    EXPECT_EQ (config.designWidth, c.designWidth);
    EXPECT_EQ (config.designHeight, c.designHeight);
    EXPECT_EQ (config.minWidth, c.minWidth);
    EXPECT_EQ (config.minHeight, c.minHeight);
    EXPECT_EQ (config.maxWidth, c.maxWidth);
    EXPECT_EQ (config.maxHeight, c.maxHeight);
}

// Rounding is half to even: 1180.5 gives 1180 and 1181.5 gives 1182. A minimum below 100 is raised
// to 100, and -2.5 rounds to -2 first. A maximum below the minimum is raised to it, and design is
// clamped into [min, max]: 5000 becomes 2200 and 10 becomes 560. In the last case 4294967296
// saturates to INT_MAX, and the negative height ends at the 560 minimum, which also pulls the
// default design height down to 560.
INSTANTIATE_TEST_SUITE_P (Loader, WindowSizes, ::testing::Values (
    WindowCase { "HalvesGoToEven", R"({"design": [1180.5, 1181.5]})", 1180, 1182, 900, 560, 2200, 1380 },
    WindowCase { "NegativeHalf", R"({"min": [100, -2.5], "design": [1000, 700]})", 1000, 700, 100, 100, 2200, 1380 },
    WindowCase { "RoundedFromTheFullDouble", R"({"design": [1000.4999999999, 1000.5000000001]})", 1000, 1001, 900, 560, 2200, 1380 },
    WindowCase { "TinyMinimumRaised", R"({"min": [50, 50], "design": [50, 50]})", 100, 100, 100, 100, 2200, 1380 },
    WindowCase { "MaximumBelowMinimumRaised", R"({"min": [900, 560], "max": [400, 300]})", 900, 560, 900, 560, 900, 560 },
    WindowCase { "DesignClampedIntoRange", R"({"design": [5000, 10]})", 2200, 560, 900, 560, 2200, 1380 },
    WindowCase { "EveryPair", R"({"design": [800, 600], "min": [640, 480], "max": [1920, 1080]})", 800, 600, 640, 480, 1920, 1080 },
    WindowCase { "SixtyFourBitIntegers", R"({"max": [4294967296, -4294967296]})", 1180, 560, 900, 560, INT_MAX, 560 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Loader, IntegerStyleValuesRoundHalvesToEven)
{
    // Pairs of written text and expected int: 3.5 and 1.5 round up to the even neighbour, 2.5,
    // -2.5 and 0.5 round down to it, and values that are not halves round to nearest.
    const std::tuple<const char*, int> cases[] = { { "2.5", 2 }, { "3.5", 4 }, { "-2.5", -2 }, { "0.5", 0 },
                                                   { "1.5", 2 }, { "7", 7 }, { "6.7", 7 }, { "-0.4", 0 } };

    for (const auto& [written, expected] : cases)
    {
        const auto result = GuiConfig::loadFromJson (
            juce::String (R"({"theme": {"styles": {"panel": {"titleHeight": )") + written + "}}}}");
        ASSERT_TRUE (result.ok) << written;
        EXPECT_EQ (result.config.panelStyle.titleHeight, expected) << written;
    }
}

TEST (Loader, SixtyFourBitIntegersCountAsNumbers)
{
    // Integers beyond 32 bits still count as numbers. An int field such as textPaddingX saturates
    // at INT_MAX, while the float size keeps the value.
    const auto result = GuiConfig::loadFromJson (
        R"({"theme": {"fonts": {"title": {"size": 4294967296}}, "styles": {"button": {"textPaddingX": 8589934592}}}})");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.config.titleFont.size, 4294967296.0f);
    EXPECT_EQ (result.config.buttonStyle.textPaddingX, INT_MAX);
}

struct ColourCase
{
    const char* name;
    const char* written;
    juce::Colour expected;
};

void PrintTo (const ColourCase& c, std::ostream* os) { *os << c.written; }

class ColourForms : public ::testing::TestWithParam<ColourCase> {};

// The value sits under the colour name accentX, and getARGB is compared so that alpha is checked
// as well.
TEST_P (ColourForms, AreAccepted)
{
    const auto result = GuiConfig::loadFromJson (
        juce::String (R"({"theme": {"colors": {"accentX": ")") + GetParam().written + "\"}}}");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.config.colour ("accentX").getARGB(), GetParam().expected.getARGB());
}

// The hash is optional, hex digits may be in either case, and blanks around the value are trimmed
// (the escaped \t becomes a tab inside the JSON string). An eight-digit form takes alpha last:
// 10203080 becomes ARGB 0x80102030.
INSTANTIATE_TEST_SUITE_P (Loader, ColourForms, ::testing::Values (
    ColourCase { "HashUpperCase", "#A1B2C3", juce::Colour (0xffa1b2c3) },
    ColourCase { "NoHashLowerCase", "a1b2c3", juce::Colour (0xffa1b2c3) },
    ColourCase { "BlanksAround", "  #a1B2c3\\t ", juce::Colour (0xffa1b2c3) },
    ColourCase { "AlphaLast", "#10203080", juce::Colour (0x80102030) },
    ColourCase { "TransparentAlpha", "10203000", juce::Colour (0x00102030) }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Loader, ColoursReplaceOrAddByExactName)
{
    // Colour names are compared exactly, so "blue" and "Blue" are separate entries. The "red"
    // entry keeps its value from createDefault.
    const auto result = GuiConfig::loadFromJson (R"({"theme": {"colors": {"blue": "#000001", "Blue": "#000002", "teal": "#008080"}}})");

    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.config.colours.size(), 15u);
    EXPECT_EQ (result.config.colour ("blue"), juce::Colour (0, 0, 1));
    EXPECT_EQ (result.config.colour ("Blue"), juce::Colour (0, 0, 2));
    EXPECT_EQ (result.config.colour ("teal"), juce::Colour (0, 128, 128));
    EXPECT_EQ (result.config.colour ("red"), juce::Colour (214, 76, 76));
}

TEST (Loader, FontsReadOverTheirDefaults)
{
    // Only the keys given replace a font's defaults: title keeps its default bold, knobValue keeps
    // size 11, and an empty status object changes nothing.
    const auto result = GuiConfig::loadFromJson (
        R"({"theme": {"fonts": {"title": {"size": 24.5}, "knobValue": {"bold": true}, "status": {}}}})");

    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.config.titleFont.size, 24.5f);
    EXPECT_TRUE (result.config.titleFont.bold);
    EXPECT_EQ (result.config.knobValueFont.size, 11.0f);
    EXPECT_TRUE (result.config.knobValueFont.bold);
    EXPECT_EQ (result.config.statusFont.size, 13.0f);
}

TEST (Loader, StyleValuesReadIntoTheirFields)
{
    // Positions are checked after trimming and regardless of case, since " Left " and "HIDDEN"
    // load. They are still stored as written, and borderWidth, which is not given, keeps its
    // default.
    const auto result = GuiConfig::loadFromJson (R"({"theme": {"styles": {
        "button": {"radius": 3.5, "activeBorderAlpha": 0.5, "textPaddingY": 2},
        "knob": {"labelPosition": " Left ", "valuePosition": "HIDDEN", "sideTextWidth": 40, "endAnglePi": 2.5, "showValue": false},
        "panel": {"headerPaddingX": 9, "borderWidth": 2.5},
        "spectrum": {"panelRadius": 4, "nodeHitRadius": 20.25}
    }}})");

    ASSERT_TRUE (result.ok) << result.error;
    const auto& c = result.config;
    EXPECT_EQ (c.buttonStyle.radius, 3.5f);
    EXPECT_EQ (c.buttonStyle.activeBorderAlpha, 0.5f);
    EXPECT_EQ (c.buttonStyle.textPaddingY, 2);
    EXPECT_EQ (c.buttonStyle.borderWidth, 1.0f);
    EXPECT_EQ (c.knobStyle.labelPosition, " Left ") << "positions are stored as written";
    EXPECT_EQ (c.knobStyle.valuePosition, "HIDDEN");
    EXPECT_EQ (c.knobStyle.sideTextWidth, 40);
    EXPECT_EQ (c.knobStyle.endAnglePi, 2.5f);
    EXPECT_FALSE (c.knobStyle.showValue);
    EXPECT_EQ (c.panelStyle.headerPaddingX, 9);
    EXPECT_EQ (c.panelStyle.borderWidth, 2.5f);
    EXPECT_EQ (c.spectrumStyle.panelRadius, 4.0f);
    EXPECT_EQ (c.spectrumStyle.nodeHitRadius, 20.25f);
}

TEST (Loader, KnobObjectWithoutPositionsKeepsTheDefaults)
{
    // A knob object with only other keys keeps the default positions top and bottom.
    const auto result = GuiConfig::loadFromJson (R"({"theme": {"styles": {"knob": {"textGap": 3}}}})");

    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.config.knobStyle.labelPosition, "top");
    EXPECT_EQ (result.config.knobStyle.valuePosition, "bottom");
    EXPECT_EQ (result.config.knobStyle.textGap, 3);
}

struct TraceCase
{
    const char* name;
    const char* spectrum;
    float inputAlpha;
    float inputThickness;
};

void PrintTo (const TraceCase& c, std::ostream* os) { *os << c.spectrum; }

class InputTraceFallback : public ::testing::TestWithParam<TraceCase> {};

// Each input trace key falls back on its own to the matching single trace key, and to its default
// when neither is given. In OnlyAlphaGiven the alpha comes from inputTraceAlpha, while the
// thickness of 2 comes from traceThickness.
TEST_P (InputTraceFallback, FollowsTheSingleTraceWhenLeftOut)
{
    const auto result = GuiConfig::loadFromJson (
        juce::String (R"({"theme": {"styles": {"spectrum": )") + GetParam().spectrum + "}}}");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.config.spectrumStyle.inputTraceAlpha, GetParam().inputAlpha);
    EXPECT_EQ (result.config.spectrumStyle.inputTraceThickness, GetParam().inputThickness);
}

INSTANTIATE_TEST_SUITE_P (Loader, InputTraceFallback, ::testing::Values (
    TraceCase { "TraceOnly", R"({"traceAlpha": 0.5, "traceThickness": 3})", 0.5f, 3.0f },
    TraceCase { "NeitherKey", R"({"panelRadius": 8})", 0.36f, 1.1f },
    TraceCase { "InputGiven", R"({"traceAlpha": 0.5, "inputTraceAlpha": 0.25, "inputTraceThickness": 4})", 0.25f, 4.0f },
    TraceCase { "OnlyAlphaGiven", R"({"traceThickness": 2, "inputTraceAlpha": 0.7})", 0.7f, 2.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Loader, InputTraceKeepsItsValueWithoutSpectrumObject)
{
    // With no spectrum object the fallback is never applied, so the input trace keeps its defaults
    // of 0.36 and 1.1.
    const auto result = GuiConfig::loadFromJson (R"({"theme": {"styles": {"button": {}}}})");

    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.config.spectrumStyle.inputTraceAlpha, 0.36f);
    EXPECT_EQ (result.config.spectrumStyle.inputTraceThickness, 1.1f);
}
} // namespace
