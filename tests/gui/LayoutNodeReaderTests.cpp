/*
 * Checks how GuiConfig reads the "ui" JSON section into a LayoutNode tree and into updates of the
 * config's component entries. Most tests go through loadUi, which wraps a fragment and runs the
 * full GuiConfig::loadFromJson, then inspect the result's ok, error, warnings and config. The
 * size, edge and alignment helpers in KelvarisLum::detail are also called directly on single
 * values built by jsonValue. Error and warning texts carry a path built from keys and child
 * indices, such as ui.children[1].type, so the exact wording is part of what is checked.
 */
#include "gui/GuiConfig.h"
#include "gui/NodeValueReading.h"
#include "support/GuiConfigDiff.h"

#include <gtest/gtest.h>

namespace
{
using KelvarisLum::GuiConfig;
using GuiSystem::EdgeSize;
using GuiSystem::LayoutNode;
using GuiSystem::SizeValue;
using Kind = SizeValue::Kind;

// Puts the fragment under the single key "ui", so every case runs the whole load and starts from
// the default config, as UiReadsOverTheDefaultRoot shows.
KelvarisLum::GuiConfigLoadResult loadUi (const juce::String& ui)
{
    // The fragment is spliced in unescaped and must be valid JSON itself; for example, "[]"
    // becomes {"ui": []}.
    return GuiConfig::loadFromJson (R"({"ui": )" + ui + "}");
}

// Builds one standalone JSON value of any kind, including null, booleans and arrays, for the
// detail helpers.
juce::var jsonValue (const juce::String& text)
{
    // Wrapping the text in brackets lets a bare scalar parse as element 0 of an array; for
    // example, "74" becomes [74] and element 0 is the number 74.
    return juce::JSON::parse ("[" + text + "]")[0];
}

// One load that must fail. name becomes the gtest case suffix through the lambda at the end of the
// instantiation.
struct NodeErrorCase
{
    const char* name;
    const char* ui;
    // The full expected message, compared for exact equality, path prefix included.
    const char* error;
};

// Makes gtest print the ui fragment for a failing case instead of the raw bytes of the struct.
void PrintTo (const NodeErrorCase& c, std::ostream* os) { *os << c.ui; }

class NodeErrors : public ::testing::TestWithParam<NodeErrorCase> {};

// Checks only the failure flag and its text. What the config holds after a failure is checked by
// ChildrenBeforeAFailingOneStay.
TEST_P (NodeErrors, StopTheLoadWithTheirText)
{
    const auto result = loadUi (GetParam().ui);

    EXPECT_FALSE (result.ok);
    // Exact equality, so the path prefix matters. ChildWithoutAnyId shows that when a node has
    // neither id nor componentId, the message ends with an empty name.
    EXPECT_EQ (result.error, GetParam().error);
}

// The cases go by value kind. A digits-only string "12" is rejected, although the bare number 12
// is read as pixels. A wrong-typed x or y in an edge object gives "must contain numbers", while a
// named side gives its own ".top must be a number". componentId matching is case sensitive, and
// rightPanelHint is no component. DeepPath shows nested indices joined into one path.
INSTANTIATE_TEST_SUITE_P (NodeReader, NodeErrors, ::testing::Values (
    NodeErrorCase { "UiArray", "[]", "ui must be an object" },
    NodeErrorCase { "UiString", R"("grid")", "ui must be an object" },
    NodeErrorCase { "UiNumber", "3", "ui must be an object" },
    NodeErrorCase { "ChildArray", R"({"type": "flex", "children": [[]]})", "ui.children[0] must be an object" },
    NodeErrorCase { "ChildNull", R"({"type": "flex", "children": [{"componentId": "mix"}, null]})", "ui.children[1] must be an object" },
    NodeErrorCase { "UnknownType", R"({"type": "box"})", "ui.type must be grid, flex, component, or spacer" },
    NodeErrorCase { "SecondChildUnknownType", R"({"type": "flex", "children": [{"componentId": "mix"}, {"type": "box"}]})",
                    "ui.children[1].type must be grid, flex, component, or spacer" },
    NodeErrorCase { "TypeNumber", R"({"type": 1})", "ui.type must be a string" },
    NodeErrorCase { "IdNumber", R"({"type": "grid", "id": 7})", "ui.id must be a string" },
    NodeErrorCase { "AreaNull", R"({"type": "grid", "area": null})", "ui.area must be a string" },
    NodeErrorCase { "VisibleString", R"({"type": "grid", "visible": "yes"})", "ui.visible must be true or false" },
    NodeErrorCase { "GapString", R"({"type": "grid", "gap": "4px"})", "ui.gap must be a number" },
    NodeErrorCase { "OrderBool", R"({"type": "grid", "order": true})", "ui.order must be a number" },
    NodeErrorCase { "ShrinkNull", R"({"type": "grid", "shrink": null})", "ui.shrink must be a number" },
    NodeErrorCase { "DirectionNumber", R"({"type": "flex", "direction": 1})", "ui.direction must be a string" },
    NodeErrorCase { "AlignSelfArray", R"({"type": "flex", "alignSelf": []})", "ui.alignSelf must be a string" },
    NodeErrorCase { "UnknownComponentId", R"({"type": "component", "componentId": "doesNotExist"})",
                    "ui.componentId is unknown: doesNotExist" },
    NodeErrorCase { "PanelIdIsNoComponent", R"({"componentId": "rightPanelHint"})", "ui.componentId is unknown: rightPanelHint" },
    NodeErrorCase { "ComponentIdIsCaseSensitive", R"({"componentId": "Bypass"})", "ui.componentId is unknown: Bypass" },
    NodeErrorCase { "ChildWithoutAnyId", R"({"type": "flex", "children": [{}]})", "ui.children[0].componentId is unknown: " },
    NodeErrorCase { "SizeDigitsOnly", R"({"type": "grid", "width": "12"})", "ui.width must use px, fr, %, auto, or a number" },
    NodeErrorCase { "SizeOtherUnit", R"({"type": "grid", "height": "12em"})", "ui.height must use px, fr, %, auto, or a number" },
    NodeErrorCase { "SizeBool", R"({"type": "grid", "minWidth": true})", "ui.minWidth must be a number or size string" },
    NodeErrorCase { "SizeNull", R"({"type": "grid", "basis": null})", "ui.basis must be a number or size string" },
    NodeErrorCase { "SizeArray", R"({"type": "grid", "maxHeight": [10]})", "ui.maxHeight must be a number or size string" },
    NodeErrorCase { "TrackWord", R"({"type": "grid", "columns": ["wide"]})", "ui.columns[0] must use px, fr, %, auto, or a number" },
    NodeErrorCase { "TrackObject", R"({"type": "grid", "rows": ["1fr", {}]})", "ui.rows[1] must be a number or size string" },
    NodeErrorCase { "TracksString", R"({"type": "grid", "columns": "1fr"})", "ui.columns must be an array" },
    NodeErrorCase { "RowsNull", R"({"type": "grid", "rows": null})", "ui.rows must be an array" },
    NodeErrorCase { "EdgeThreeElements", R"({"type": "grid", "padding": [1, 2, 3]})",
                    "ui.padding array must be [y, x] or [top, right, bottom, left]" },
    NodeErrorCase { "EdgeEmptyArray", R"({"type": "grid", "margin": []})",
                    "ui.margin array must be [y, x] or [top, right, bottom, left]" },
    NodeErrorCase { "EdgePairString", R"({"type": "grid", "padding": ["a", 1]})", "ui.padding must contain numbers" },
    NodeErrorCase { "EdgeFourNull", R"({"type": "grid", "margin": [1, 2, 3, null]})", "ui.margin must contain numbers" },
    NodeErrorCase { "EdgeObjectXString", R"({"type": "grid", "padding": {"x": "4"}})", "ui.padding must contain numbers" },
    NodeErrorCase { "EdgeObjectYBool", R"({"type": "grid", "padding": {"y": true}})", "ui.padding must contain numbers" },
    NodeErrorCase { "EdgeObjectTopString", R"({"type": "grid", "padding": {"top": "1"}})", "ui.padding.top must be a number" },
    NodeErrorCase { "EdgeObjectLeftNull", R"({"type": "grid", "margin": {"left": null}})", "ui.margin.left must be a number" },
    NodeErrorCase { "EdgeString", R"({"type": "grid", "margin": "5"})", "ui.margin must be a number, array, or object" },
    NodeErrorCase { "EdgeNull", R"({"type": "grid", "padding": null})", "ui.padding must be a number, array, or object" },
    NodeErrorCase { "EdgeBool", R"({"type": "grid", "padding": false})", "ui.padding must be a number, array, or object" },
    NodeErrorCase { "AreasString", R"({"type": "grid", "areas": "top top"})", "ui.areas must be an array of strings" },
    NodeErrorCase { "AreasElementNumber", R"({"type": "grid", "areas": ["top", 3]})", "ui.areas[1] must be a string" },
    NodeErrorCase { "ChildrenObject", R"({"type": "grid", "children": {}})", "ui.children must be an array" },
    NodeErrorCase { "LabelNumber", R"({"componentId": "bypass", "label": 5})", "ui.label must be a string" },
    NodeErrorCase { "TextBool", R"({"componentId": "bypass", "text": true})", "ui.text must be a string" },
    NodeErrorCase { "AccentNull", R"({"componentId": "bypass", "accent": null})", "ui.accent must be a string" },
    NodeErrorCase { "TextAlignNumber", R"({"componentId": "title", "textAlign": 1})", "ui.textAlign must be a string" },
    NodeErrorCase { "JustificationArray", R"({"componentId": "title", "justification": []})", "ui.justification must be a string" },
    NodeErrorCase { "LabelOnEntryOfId", R"({"type": "flex", "id": "topPanel", "label": 1})", "ui.label must be a string" },
    NodeErrorCase { "HintNumberOnRightPanel", R"({"type": "flex", "id": "rightPanel", "hint": 3})", "ui.hint must be a string" },
    NodeErrorCase { "DeepPath", R"({"type": "grid", "children": [{"type": "flex", "children": [{"componentId": "mix"},
                    {"componentId": "gain"}, {"componentId": "noise", "width": "wide"}]}]})",
                    "ui.children[0].children[2].width must use px, fr, %, auto, or a number" }),
    [] (const auto& info) { return std::string (info.param.name); });

// One size value that must parse. kind and value are the fields parseSizeValue is expected to
// write.
struct SizeCase
{
    const char* name;
    const char* json;
    Kind kind;
    float value;
};

void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.json; }

class SizeValues : public ::testing::TestWithParam<SizeCase> {};

// The "q" argument is the path prefix the helper uses in its messages. On failure the error text
// is streamed after the assertion.
TEST_P (SizeValues, ReadKindAndValue)
{
    SizeValue size;
    juce::String error;

    // ASSERT rather than EXPECT, so a failed parse stops before fields it may have left unset are
    // compared.
    ASSERT_TRUE (KelvarisLum::detail::parseSizeValue (jsonValue (GetParam().json), size, error, "q")) << error;
    EXPECT_EQ (size.kind, GetParam().kind);
    EXPECT_EQ (size.value, GetParam().value);
}

// A plain number means pixels, and zero and negative values are allowed. Unit matching ignores
// case and surrounding blanks, as in " 12 PX ". A unit alone gives value 0, so "px" yields 0. The
// exponent form "1e2px" yields 100. Auto always carries value 0.
INSTANTIATE_TEST_SUITE_P (NodeReader, SizeValues, ::testing::Values (
    SizeCase { "Integer", "74", Kind::pixels, 74.0f },
    SizeCase { "Decimal", "72.5", Kind::pixels, 72.5f },
    SizeCase { "Negative", "-3", Kind::pixels, -3.0f },
    SizeCase { "Zero", "0", Kind::pixels, 0.0f },
    SizeCase { "Pixels", R"("250px")", Kind::pixels, 250.0f },
    SizeCase { "Fraction", R"("1fr")", Kind::fraction, 1.0f },
    SizeCase { "DecimalFraction", R"("2.5fr")", Kind::fraction, 2.5f },
    SizeCase { "Percent", R"("50%")", Kind::percent, 50.0f },
    SizeCase { "BlanksAndCapitals", R"(" 12 PX ")", Kind::pixels, 12.0f },
    SizeCase { "NegativePixels", R"("-5px")", Kind::pixels, -5.0f },
    SizeCase { "UnitAlone", R"("px")", Kind::pixels, 0.0f },
    SizeCase { "Exponent", R"("1e2px")", Kind::pixels, 100.0f },
    SizeCase { "Auto", R"("auto")", Kind::automatic, 0.0f },
    SizeCase { "AutoCapitalsAndBlanks", R"("  AUTO ")", Kind::automatic, 0.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// expected gives the sides in top, right, bottom, left order.
struct EdgeCase
{
    const char* name;
    const char* json;
    EdgeSize expected;
};

// Prints the JSON text of a failing case.
void PrintTo (const EdgeCase& c, std::ostream* os) { *os << c.json; }

class EdgeValues : public ::testing::TestWithParam<EdgeCase> {};

// Starting every side at 7 shows which sides a given form leaves untouched.
TEST_P (EdgeValues, ReadOverPreviousSides)
{
    EdgeSize edges { 7, 7, 7, 7 };
    juce::String error;

    // "e" is the path prefix. The helper writes into edges in place instead of returning a new
    // value.
    ASSERT_TRUE (KelvarisLum::detail::parseEdgeValue (jsonValue (GetParam().json), edges, error, "e")) << error;
    EXPECT_EQ (edges.top, GetParam().expected.top);
    EXPECT_EQ (edges.right, GetParam().expected.right);
    EXPECT_EQ (edges.bottom, GetParam().expected.bottom);
    EXPECT_EQ (edges.left, GetParam().expected.left);
}

// Numbers are rounded half to even: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2. A pair is
// [y, x], so [5, 2] sets top and bottom to 5 and right and left to 2. In an object, x and y set
// their axes, and when left is given with x, left ends as 0 while right takes 4. Keys the object
// form does not use, such as "all", are skipped without error and change no side.
INSTANTIATE_TEST_SUITE_P (NodeReader, EdgeValues, ::testing::Values (
    EdgeCase { "Number", "5", { 5, 5, 5, 5 } },
    EdgeCase { "HalfToEven", "2.5", { 2, 2, 2, 2 } },
    EdgeCase { "PairIsYThenX", "[5, 2]", { 5, 2, 5, 2 } },
    EdgeCase { "PairRounded", "[3.5, -2.5]", { 4, -2, 4, -2 } },
    EdgeCase { "FourSides", "[1, 2, 3, 4]", { 1, 2, 3, 4 } },
    EdgeCase { "ObjectOnlyY", R"({"y": 0})", { 0, 7, 0, 7 } },
    EdgeCase { "ObjectSideOverridesAxis", R"({"x": 4, "left": 0})", { 7, 4, 7, 0 } },
    EdgeCase { "ObjectSidesRounded", R"({"top": 2.5, "bottom": 3.5})", { 2, 7, 4, 7 } },
    EdgeCase { "ObjectOtherKeysIgnored", R"({"all": 1})", { 7, 7, 7, 7 } }),
    [] (const auto& info) { return std::string (info.param.name); });

// The pair's second element is checked before any side is written, so top and right keep 7 after
// the failure.
TEST (NodeReader, FailedEdgePairWritesNoSide)
{
    EdgeSize edges { 7, 7, 7, 7 };
    juce::String error;

    EXPECT_FALSE (KelvarisLum::detail::parseEdgeValue (jsonValue ("[1, \"x\"]"), edges, error, "e"));
    // The message uses the caller's prefix "e", not "ui.", so the helper builds the path only from
    // what it is given.
    EXPECT_EQ (error, "e must contain numbers");
    EXPECT_EQ (edges.top, 7);
    EXPECT_EQ (edges.right, 7);
}

// One alignment word and the juce::Justification flags it must map to.
struct JustificationCase
{
    const char* word;
    int flags;
};

// Words match regardless of case and outer blanks, and both "centred" and "centered" spellings
// work. A lone side word means centred on that side, so "left" gives centredLeft and not topLeft.
// A word the helper does not match, such as "top left" with an inner blank, gives centred.
TEST (NodeReader, AlignmentWordsMapToJustifications)
{
    using J = juce::Justification;
    const JustificationCase cases[] = {
        { "left", J::centredLeft }, { "centredLeft", J::centredLeft }, { "centeredleft", J::centredLeft },
        { "right", J::centredRight }, { "CentredRight", J::centredRight }, { "centeredRight", J::centredRight },
        { "topLeft", J::topLeft }, { "topright", J::topRight }, { "bottomLeft", J::bottomLeft },
        { "bottomRight", J::bottomRight }, { "bottom", J::centredBottom }, { "centredBottom", J::centredBottom },
        { "centeredbottom", J::centredBottom }, { "top", J::centredTop }, { "centredTop", J::centredTop },
        { "centeredTop", J::centredTop }, { "center", J::centred }, { "centre", J::centred },
        { "middle", J::centred }, { "  LEFT ", J::centredLeft }, { "top left", J::centred }
    };

    // The cases are not parameterized, so each failure streams the word to show which entry
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ (KelvarisLum::detail::justificationFor (c.word).getFlags(), c.flags) << c.word;
}

// A ui object without "type" becomes a component node named "root". It keeps the default root's
// four children, because children are replaced only when the key is given.
TEST (NodeReader, UiWithoutTypeBecomesTheRootComponent)
{
    const auto result = loadUi ("{}");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.config.root.type, LayoutNode::Type::component);
    EXPECT_EQ (result.config.root.componentId, "root");
    EXPECT_EQ (result.config.root.children.size(), 4u) << "children are only replaced when given";
}

TEST (NodeReader, UiReadsOverTheDefaultRoot)
{
    // type is matched without regard to case or outer blanks, as " GRID " shows. An empty columns
    // array still replaces the default. Keys not given keep the default root's values: 3 rows, top
    // padding 10, 3 areas and 4 children.
    const auto result = loadUi (R"({"type": " GRID ", "gap": 3, "columns": []})");

    ASSERT_TRUE (result.ok) << result.error;
    const auto& root = result.config.root;
    EXPECT_EQ (root.type, LayoutNode::Type::grid);
    EXPECT_EQ (root.gap, 3.0f);
    EXPECT_TRUE (root.columns.empty());
    EXPECT_EQ (root.rows.size(), 3u);
    EXPECT_EQ (root.padding.top, 10);
    EXPECT_EQ (root.areas.size(), 3);
    EXPECT_EQ (root.children.size(), 4u);
}

TEST (NodeReader, PlainFieldsAreStoredAsWritten)
{
    // Unlike type, the string fields direction, wrap, justifyContent, alignItems, justifySelf and
    // alignSelf are stored as written, blanks and capitals included. order 2.5 is stored as the
    // integer 2.
    const auto result = loadUi (R"({"type": "flex", "id": "box", "area": "a", "style": "any text", "visible": false,
        "padding": [1, 2, 3, 4], "margin": 6, "gap": 1.5, "order": 2.5, "width": "50%", "height": "auto",
        "minWidth": 10, "minHeight": "20px", "maxWidth": "3fr", "maxHeight": 400, "basis": "25%", "grow": 2, "shrink": 0,
        "direction": " Column ", "wrap": "Wrap", "justifyContent": "space-between", "alignItems": "CENTER",
        "justifySelf": "end", "alignSelf": "start", "rows": [10, "auto"], "areas": ["a b", " c "]})");

    ASSERT_TRUE (result.ok) << result.error;
    // The expectation starts from the default root, so every field not set below, children
    // included, must keep its default.
    LayoutNode expected = GuiConfig::createDefault().root;
    expected.type = LayoutNode::Type::flex;
    expected.id = "box";
    expected.area = "a";
    expected.style = "any text";
    expected.visible = false;
    expected.padding = { 1, 2, 3, 4 };
    expected.margin = { 6, 6, 6, 6 };
    expected.gap = 1.5f;
    expected.order = 2;
    expected.width = { Kind::percent, 50.0f };
    expected.height = { Kind::automatic, 0.0f };
    expected.minWidth = { Kind::pixels, 10.0f };
    expected.minHeight = { Kind::pixels, 20.0f };
    expected.maxWidth = { Kind::fraction, 3.0f };
    expected.maxHeight = { Kind::pixels, 400.0f };
    expected.basis = { Kind::percent, 25.0f };
    expected.grow = 2.0f;
    expected.shrink = 0.0f;
    expected.direction = " Column ";
    expected.wrap = "Wrap";
    expected.justifyContent = "space-between";
    expected.alignItems = "CENTER";
    expected.justifySelf = "end";
    expected.alignSelf = "start";
    expected.rows = { { Kind::pixels, 10.0f }, { Kind::automatic, 0.0f } };
    expected.areas = juce::StringArray { "a b", " c " };

    // GuiConfigDiff lists each field that differs, and describe turns that list into readable
    // failure text.
    const auto differences = KelvarisLumTest::GuiConfigDiff::between (result.config.root, expected);
    EXPECT_TRUE (differences.isEmpty()) << KelvarisLumTest::describe (differences);
}

TEST (NodeReader, ChildrenStartFromNodeDefaults)
{
    // Child nodes start from a default-constructed LayoutNode, not from the default root. A child
    // with only id "bypass" also gets componentId "bypass".
    const auto result = loadUi (R"({"type": "flex", "children": [{"id": "bypass"}, {"type": "spacer", "grow": 1}]})");

    ASSERT_TRUE (result.ok) << result.error;
    const auto& children = result.config.root.children;
    ASSERT_EQ (children.size(), 2u);

    // Only the fields the child's JSON implies are set, so any other field the reader changed
    // would show up as a difference.
    LayoutNode expectedButton;
    expectedButton.id = "bypass";
    expectedButton.componentId = "bypass";
    EXPECT_TRUE (KelvarisLumTest::GuiConfigDiff::between (children[0], expectedButton).isEmpty());

    LayoutNode expectedSpacer;
    expectedSpacer.type = LayoutNode::Type::spacer;
    expectedSpacer.grow = 1.0f;
    EXPECT_TRUE (KelvarisLumTest::GuiConfigDiff::between (children[1], expectedSpacer).isEmpty());
}

// Reading stops at the first bad child. Children read before it stay in the returned config, and
// later ones such as "gain" are never added, so a failed result holds a partial tree.
TEST (NodeReader, ChildrenBeforeAFailingOneStay)
{
    const auto result = loadUi (R"({"type": "flex", "children": [{"componentId": "mix"}, {"type": "box"}, {"componentId": "gain"}]})");

    ASSERT_FALSE (result.ok);
    ASSERT_EQ (result.config.root.children.size(), 1u);
    EXPECT_EQ (result.config.root.children[0].componentId, "mix");
}

TEST (NodeReader, PixelSizesOfComponentNodesReachTheirEntries)
{
    // Pixel sizes on component nodes are copied to the entry as integers, rounded half to even:
    // 72.5 becomes 72 and 73.5 becomes 74. Percent, auto, fraction and absent sizes leave the
    // entry at -1.
    const auto result = loadUi (R"({"type": "flex", "children": [
        {"componentId": "bypass", "width": 72.5},
        {"componentId": "hold", "width": 73.5, "height": "40px"},
        {"componentId": "learn", "width": "50%", "height": "auto"},
        {"componentId": "clear", "width": "2fr"}]})");

    ASSERT_TRUE (result.ok) << result.error;
    const auto& c = result.config;
    EXPECT_EQ (c.component ("bypass").width, 72);
    // Only the entry is rounded. The layout node keeps 72.5 as a float.
    EXPECT_EQ (c.root.children[0].width.value, 72.5f) << "the node keeps its own value";
    EXPECT_EQ (c.component ("hold").width, 74);
    EXPECT_EQ (c.component ("hold").height, 40);
    EXPECT_EQ (c.component ("learn").width, -1);
    EXPECT_EQ (c.component ("learn").height, -1);
    EXPECT_EQ (c.component ("clear").width, -1);
    EXPECT_EQ (c.component ("bypass").height, -1);
}

TEST (NodeReader, ContainerSizesDoNotReachEntries)
{
    // A container node whose id names an entry does not pass its pixel width on; the entry stays
    // at -1.
    const auto result = loadUi (R"({"type": "flex", "children": [{"type": "flex", "id": "topPanel", "width": 300}]})");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.config.component ("topPanel").width, -1);
}

// keys is a JSON fragment spliced after the bypass componentId. label, accent and justification
// are what the bypass entry must hold afterwards.
struct TextCase
{
    const char* name;
    const char* keys;
    const char* label;
    const char* accent;
    int justification;
};

void PrintTo (const TextCase& c, std::ostream* os) { *os << c.keys; }

class ComponentTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P (ComponentTexts, UpdateTheEntry)
{
    // Each keys value is either empty or begins with a comma, so the spliced object stays valid
    // JSON.
    const auto result = loadUi (juce::String (R"({"type": "flex", "children": [{"componentId": "bypass")") + GetParam().keys + "}]}");

    ASSERT_TRUE (result.ok) << result.error;
    const auto& entry = result.config.component ("bypass");
    EXPECT_EQ (entry.label, GetParam().label);
    EXPECT_EQ (entry.accent, GetParam().accent);
    EXPECT_EQ (entry.justification.getFlags(), GetParam().justification);
}

// With no text keys, the entry keeps its defaults, which the cases spell as "Bypass", "red" and
// 36. When both "text" and "label" are given, text is used. An empty label is stored, while an
// empty textAlign leaves justification as it was. justification beats textAlign, and accent is
// stored as written without checking it against any colour list.
INSTANTIATE_TEST_SUITE_P (NodeReader, ComponentTexts, ::testing::Values (
    TextCase { "NoTextKeys", "", "Bypass", "red", 36 },
    TextCase { "Label", R"(, "label": "Off")", "Off", "red", 36 },
    TextCase { "TextWinsOverLabel", R"(, "text": "B", "label": "A")", "B", "red", 36 },
    TextCase { "EmptyLabel", R"(, "label": "")", "", "red", 36 },
    TextCase { "AccentKeptAsGiven", R"(, "accent": " NoSuchColour ")", "Bypass", " NoSuchColour ", 36 },
    TextCase { "TextAlign", R"(, "textAlign": "left")", "Bypass", "red", juce::Justification::centredLeft },
    TextCase { "JustificationWins", R"(, "textAlign": "left", "justification": "top")", "Bypass", "red", juce::Justification::centredTop },
    TextCase { "AlignCapitalsAndBlanks", R"(, "textAlign": " BottomRight ")", "Bypass", "red", juce::Justification::bottomRight },
    TextCase { "EmptyAlignKeepsJustification", R"(, "textAlign": "")", "Bypass", "red", 36 }),
    [] (const auto& info) { return std::string (info.param.name); });

// The same word mapping applies at the root node: "center" gives the title entry centred.
TEST (NodeReader, CenterAlignmentMakesATitleCentred)
{
    const auto result = loadUi (R"({"componentId": "title", "textAlign": "center"})");

    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.config.component ("title").justification.getFlags(), juce::Justification::centred);
}

// Container ids that name an entry get its label. The hint on rightPanel, even an empty one,
// becomes the label of rightPanelHint. statusPanel's hint is not applied, and its label is
// expected to stay empty.
TEST (NodeReader, ContainerIdsUpdateTheirEntries)
{
    const auto result = loadUi (R"({"type": "flex", "children": [
        {"type": "flex", "id": "topPanel", "label": "Top"},
        {"type": "flex", "id": "rightPanel", "label": "Controls", "hint": ""},
        {"type": "flex", "id": "statusPanel", "hint": "ignored here"}]})");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.config.component ("topPanel").label, "Top");
    EXPECT_EQ (result.config.component ("rightPanel").label, "Controls");
    EXPECT_EQ (result.config.component ("rightPanelHint").label, "");
    EXPECT_EQ (result.config.component ("statusPanel").label, "");
}

// The id must match "rightPanel" exactly for its hint to apply. "RightPanel" loads without error,
// but rightPanelHint keeps "global controls".
TEST (NodeReader, HintOnlyCountsOnTheRightPanel)
{
    const auto result = loadUi (R"({"type": "flex", "children": [{"type": "flex", "id": "RightPanel", "hint": "x"}]})");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.config.component ("rightPanelHint").label, "global controls");
}

// visible false hides the entry but keeps the node in the tree. A later node naming the same
// entry, without a visible key, makes it visible again, so the last node naming an entry decides.
TEST (NodeReader, VisibilityFollowsTheLastNodeNamingTheEntry)
{
    const auto hidden = loadUi (R"({"type": "flex", "children": [{"componentId": "midi", "visible": false}]})");
    ASSERT_TRUE (hidden.ok);
    EXPECT_FALSE (hidden.config.component ("midi").visible);
    EXPECT_EQ (hidden.config.root.children.size(), 1u) << "the node stays in the tree";

    const auto shownAgain = loadUi (
        R"({"type": "flex", "children": [{"componentId": "midi", "visible": false}, {"componentId": "midi"}]})");
    ASSERT_TRUE (shownAgain.ok);
    EXPECT_TRUE (shownAgain.config.component ("midi").visible);
}

// When a node has both keys, its text keys reach the entry named by id and the entry named by
// componentId.
TEST (NodeReader, IdAndComponentIdBothUpdateTheirEntries)
{
    const auto result = loadUi (R"({"type": "flex", "children": [{"id": "gain", "componentId": "mix", "label": "Both"}]})");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.config.component ("gain").label, "Both");
    EXPECT_EQ (result.config.component ("mix").label, "Both");
}

// For an id that names no entry, label and accent are not type-checked and add no warning. No
// entry is created either, so the count stays at the expected 31.
TEST (NodeReader, TextKeysWithoutAnEntryAreIgnoredAndAddNothing)
{
    const auto result = loadUi (R"({"type": "flex", "id": "newPanel", "label": 5, "accent": [], "children": []})");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_TRUE (result.warnings.isEmpty());
    EXPECT_EQ (result.config.components.size(), 31u);
}

// Each unknown key warns with its path followed by "is ignored". The node's own key "kind" comes
// before its children's keys, even though it is written after them, and children are reported in
// index order.
TEST (NodeReader, UnknownKeysWarnParentFirst)
{
    const auto result = loadUi (R"({"type": "flex", "children": [{"componentId": "mix", "colour": "red", "size": 2},
        {"componentId": "gain", "Label": "x"}], "kind": 1})");

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.warnings, juce::StringArray ("ui.kind is ignored", "ui.children[0].colour is ignored",
                                                   "ui.children[0].size is ignored", "ui.children[1].Label is ignored"));
    // "Label" with a capital L counts as unknown, so gain's label keeps its default "Output".
    EXPECT_EQ (result.config.component ("gain").label, "Output");
}
} // namespace
