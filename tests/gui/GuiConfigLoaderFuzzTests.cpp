/*
 * Feeds GuiConfig::loadFromJson with two kinds of text and checks the same promises on each
 * result: random documents shaped like a GUI description (window pair arrays, a theme with
 * colours, fonts and styles, and a ui tree of nodes), and the embedded description with a few byte
 * edits. RandomSource is the only source of choices, and one instance is shared by the generator
 * and the mutator. This makes a whole run repeatable from its seed and iteration count.
 * checkPromises parses each text again with juce::JSON to decide which set of promises applies,
 * then checks the bounds of the window and the layout tree on a successful load.
 */
#include "gui/GuiConfig.h"
#include "resources/KelvarisLumGuiData.h"
#include "support/FuzzSettings.h"
#include "support/GuiConfigDiff.h"

#include <gtest/gtest.h>

#include <random>

// Random and mutated descriptions through the loader: it must never crash, must report every
// failure with a text, and must keep its promises about what a result holds.
namespace
{
using KelvarisLum::GuiConfig;
using GuiSystem::LayoutNode;
using GuiSystem::SizeValue;

// Thin wrapper over a seeded std::mt19937, so one seed gives one sequence of choices for the whole
// run.
class RandomSource
{
public:
    explicit RandomSource (std::uint32_t seed) : engine (seed) {}

    // Own reduction instead of a standard distribution, so the sequence is the same everywhere.
    int below (int limit) { return (int) (engine() % (std::uint32_t) limit); }
    // True for the first percent of 100 outcomes: chance (80) holds when below (100) gives 0 to
    // 79.
    bool chance (int percent) { return below (100) < percent; }

    // N is deduced from the array itself, so the index from below (N) always lies inside it.
    template <typename T, size_t N>
    const T& pick (const T (&items)[N]) { return items[below ((int) N)]; }

private:
    std::mt19937 engine;
};

const char* const nodeKeys[] = {
    "type", "id", "componentId", "area", "style", "visible", "padding", "margin", "gap", "order", "width",
    "height", "minWidth", "minHeight", "maxWidth", "maxHeight", "basis", "grow", "shrink", "direction", "wrap",
    "justifyContent", "alignItems", "justifySelf", "alignSelf", "columns", "rows", "areas", "children",
    "label", "text", "accent", "textAlign", "justification", "hint", "colour", "Type"
};

// Mixes usable values (track sizes, component ids, hex colours) with blank, padded, badly cased
// and malformed ones, so loads both pass and fail.
const char* const words[] = {
    "grid", "flex", "component", "spacer", "box", "", " Flex ", "auto", "1fr", "250px", "50%", "12", "wide",
    "left", "top", "centredRight", "rightPanel", "rightPanelHint", "topPanel", "bypass", "mix", "spectrum",
    "status", "root", "noSuchId", "#A1B2C3", "a1b2c3ff", "#abc", "blue", "hidden", "middle", " px", "-3.5fr"
};

const char* const componentIds[] = {
    "title", "bypass", "hold", "learn", "clear", "notes", "harmonics", "midi", "center", "root", "mode",
    "centerTarget", "rootCombo", "modeCombo", "noteGridFilterCombo", "centerTargetCombo", "freqOffset", "gain",
    "mix", "match", "freqSpread", "stereoSpread", "steepness", "resonance", "noise", "spectrum", "status"
};

// Builds one JSON text per call from the shared RandomSource it refers to, so that source must
// outlive the generator.
class RandomDescription
{
public:
    explicit RandomDescription (RandomSource& r) : random (r) {}

    // Each top-level member is written with 80% chance, so "{}" can come out. When a member is
    // written, window and theme usually get a plausible shape and otherwise any value.
    juce::String document()
    {
        juce::String text = "{";
        auto first = true;
        // The first flag puts a comma before every member but the first, whichever of them are
        // skipped.
        const auto member = [&] (const char* key, const juce::String& value)
        {
            text << (first ? "" : ",") << "\"" << key << "\":" << value;
            first = false;
        };

        if (random.chance (80)) member ("window", random.chance (90) ? window() : anyValue (2));
        if (random.chance (80)) member ("theme", random.chance (90) ? theme() : anyValue (2));
        if (random.chance (80)) member ("ui", node (0));
        if (random.chance (10)) member ("extra", anyValue (2));

        return text + "}";
    }

private:
    RandomSource& random;

    juce::String number()
    {
        const juce::String numbers[] = { "0", "1", "-1", "2.5", "3.5", "-2.5", "74", "1180.5", "1e3", "0.09",
                                         "4294967296", "-9007199254740993", "1e300", "100", "50" };
        return random.pick (numbers);
    }

    juce::String quoted (const juce::String& word) { return juce::JSON::toString (word); }

    // At depth 0 only scalars (cases 0 to 5) can be chosen, so the recursion ends. A call with
    // depth 2 nests at most two arrays or objects below it.
    juce::String anyValue (int depth)
    {
        switch (random.below (depth > 0 ? 8 : 6))
        {
            case 0: return "null";
            case 1: return random.chance (50) ? "true" : "false";
            case 2:
            case 3: return number();
            case 4:
            case 5: return quoted (random.pick (words));
            case 6:
            {
                juce::String text = "[";
                // The loop runs i times with a comma after all but the last: i = 3 writes items
                // for i = 2, 1, 0 and puts commas after the first two.
                for (int i = random.below (5); --i >= 0;)
                    text << anyValue (depth - 1) << (i > 0 ? "," : "");
                return text + "]";
            }
            default:
            {
                juce::String text = "{";
                // Object keys come from nodeKeys and can repeat inside one object, because each
                // key is picked on its own.
                for (int i = random.below (4); --i >= 0;)
                    text << quoted (random.pick (nodeKeys)) << ":" << anyValue (depth - 1) << (i > 0 ? "," : "");
                return text + "}";
            }
        }
    }

    // With 85% chance this is a two-number array. Otherwise it is any value, which mostly hits the
    // shape and number errors of window.design, min and max.
    juce::String pair()
    {
        if (random.chance (85))
            return "[" + number() + "," + number() + "]";

        return anyValue (1);
    }

    juce::String window()
    {
        // All three window pairs are always written, in this order.
        return "{\"design\":" + pair() + ",\"min\":" + pair() + ",\"max\":" + pair() + "}";
    }

    juce::String maybe (const juce::String& plausible)
    {
        // With 92% chance the plausible text is kept, otherwise it is replaced by any shallow
        // value, so nested theme entries sometimes break their type rules.
        return random.chance (92) ? plausible : anyValue (1);
    }

    juce::String theme()
    {
        juce::String colours = "{";
        // Keys are "c0", "c1" and so on counting down, so names never repeat inside one colours
        // object.
        for (int i = random.below (4); --i >= 0;)
            colours << quoted ("c" + juce::String (i)) << ":" << maybe (quoted (random.pick (words))) << (i > 0 ? "," : "");
        colours << "}";

        // A lambda rather than a value, so the title and harmonicLabel fonts each draw their own
        // random choices.
        const auto font = [this] { return maybe ("{\"size\":" + maybe (number()) + ",\"bold\":" + maybe ("true") + "}"); };
        const auto knob = maybe ("{\"labelPosition\":" + maybe (quoted (random.pick (words))) + ",\"labelHeight\":"
                                 + maybe (number()) + ",\"showValue\":" + maybe ("false") + "}");
        const auto spectrum = maybe ("{\"traceAlpha\":" + maybe (number()) + ",\"inputTraceThickness\":" + maybe (number()) + "}");

        return "{\"colors\":" + maybe (colours) + ",\"fonts\":" + maybe ("{\"title\":" + font() + ",\"harmonicLabel\":" + font() + "}")
             + ",\"styles\":" + maybe ("{\"button\":" + maybe ("{\"radius\":" + maybe (number()) + "}") + ",\"knob\":" + knob
                                       + ",\"panel\":" + maybe ("{\"titleHeight\":" + maybe (number()) + "}")
                                       + ",\"spectrum\":" + spectrum + "}")
             + "}";
    }

    // Picks a value of the sort the key expects. Any other key gets a random number or word.
    juce::String plausibleValueFor (const juce::String& key, int depth)
    {
        if (key == "children")
        {
            juce::String text = "[";
            // At depth 3 the count is zero, so children is an empty array. Together with the check
            // in node, this keeps the tree at most four levels deep.
            for (int i = depth < 3 ? random.below (4) : 0; --i >= 0;)
                text << node (depth + 1) << (i > 0 ? "," : "");
            return text + "]";
        }

        if (key == "columns" || key == "rows" || key == "areas")
        {
            juce::String text = "[";
            for (int i = random.below (4); --i >= 0;)
                text << (random.chance (50) ? number() : quoted (random.pick (words))) << (i > 0 ? "," : "");
            return text + "]";
        }

        if (key == "componentId" || key == "id")
            return quoted (random.chance (80) ? random.pick (componentIds) : random.pick (words));

        if (key == "padding" || key == "margin")
        {
            // All four edge forms are built, each drawing from the random source, before one is
            // picked. So the random sequence moves on by the same amount whichever form is chosen.
            const juce::String edges[] = { number(), "[" + number() + "," + number() + "]",
                                           "[" + number() + "," + number() + "," + number() + "," + number() + "]",
                                           "{\"x\":" + number() + ",\"top\":" + number() + "}" };
            return random.pick (edges);
        }

        if (key == "visible")
            return random.chance (50) ? "true" : "false";

        return random.chance (50) ? number() : quoted (random.pick (words));
    }

    // With 5% chance a node is not an object at all. Keys are drawn independently, so duplicates,
    // including a second "children" added below, are possible.
    juce::String node (int depth)
    {
        if (random.chance (5))
            return anyValue (1);

        juce::String text = "{";
        const auto count = random.below (7);

        for (int i = 0; i < count; ++i)
        {
            const juce::String key = random.pick (nodeKeys);
            const auto value = random.chance (90) ? plausibleValueFor (key, depth) : anyValue (1);
            text << (i > 0 ? "," : "") << quoted (key) << ":" << value;
        }

        if (depth < 3 && random.chance (40))
            text << (count > 0 ? "," : "") << "\"children\":" << plausibleValueFor ("children", depth);

        return text + "}";
    }
};

// Applies one to four edits to a copy of the text. Each edit replaces one character with the first
// character of a token, erases up to 19 characters, inserts a token, or copies up to 39 characters
// from a position back in at that same position. std::string clamps counts that run past the end.
juce::String mutated (const juce::String& original, RandomSource& random)
{
    auto text = original.toStdString();
    const std::string tokens[] = { "{", "}", "[", "]", "\"", ":", ",", "0", "-", ".", "e", " ", "null", "true",
                                   "\"px\"", "\\", "1e309", "\"children\":[", "{\"type\":\"box\"}" };

    // The loop stops early once erasing has emptied the text, since below needs a positive size.
    for (int m = 1 + random.below (4); --m >= 0 && ! text.empty();)
    {
        const auto at = (size_t) random.below ((int) text.size());

        switch (random.below (4))
        {
            case 0: text[at] = random.pick (tokens)[0]; break;
            case 1: text.erase (at, (size_t) random.below (20)); break;
            case 2: text.insert (at, random.pick (tokens)); break;
            default: text.insert (at, text.substr (at, (size_t) random.below (40))); break;
        }
    }

    return juce::String (text);
}

// Walks the whole tree recursively. It fails on any row or column track of kind none, and on any
// component node whose componentId is not in knownComponentIds.
bool tracksAndIdsAreValid (const LayoutNode& node)
{
    for (const auto* tracks : { &node.columns, &node.rows })
        for (const auto& track : *tracks)
            if (track.kind == SizeValue::Kind::none)
                return false;

    if (node.type == LayoutNode::Type::component
        && KelvarisLum::knownComponentIds().count (node.componentId.toStdString()) == 0)
        return false;

    for (const auto& child : node.children)
        if (! tracksAndIdsAreValid (child))
            return false;

    return true;
}

// Promises checked here. ok holds exactly when error is empty, and there are always 31 component
// entries. Text that juce::JSON rejects, or that is not an object, fails with that parser message
// or the top-level message, with no warnings and the default config. A successful load has bounds
// of at least 100, min at or below max, design inside min and max, and a valid tree.
void checkPromises (const juce::String& text)
{
    const auto result = GuiConfig::loadFromJson (text);
    // Puts the offending text into any failure message from this point on.
    SCOPED_TRACE (text.toStdString());

    ASSERT_EQ (result.ok, result.error.isEmpty()) << result.error;
    ASSERT_EQ (result.config.components.size(), 31u) << "entries are never added or removed";

    juce::var parsed;
    const auto parse = juce::JSON::parse (text, parsed);

    if (parse.failed() || ! parsed.isObject())
    {
        ASSERT_FALSE (result.ok);
        ASSERT_EQ (result.error, parse.failed() ? parse.getErrorMessage() : juce::String ("top level must be an object"));
        ASSERT_TRUE (result.warnings.isEmpty());
        ASSERT_TRUE (KelvarisLumTest::GuiConfigDiff::between (result.config, GuiConfig::createDefault()).isEmpty());
        return;
    }

    // Failed loads on parsable objects carry no promises beyond the two checked above.
    if (! result.ok)
        return;

    const auto& c = result.config;
    ASSERT_GE (c.minWidth, 100);
    ASSERT_GE (c.minHeight, 100);
    ASSERT_GE (c.maxWidth, c.minWidth);
    ASSERT_GE (c.maxHeight, c.minHeight);
    ASSERT_TRUE (c.designWidth >= c.minWidth && c.designWidth <= c.maxWidth);
    ASSERT_TRUE (c.designHeight >= c.minHeight && c.designHeight <= c.maxHeight);
    ASSERT_TRUE (tracksAndIdsAreValid (c.root));
}

// Seed and iteration count come from fuzzSeed and fuzzIterations, with the given defaults. The
// trace records both so a failure can be rerun.
TEST (LoaderFuzz, RandomDescriptionsKeepTheLoadersPromises)
{
    using namespace KelvarisLumTesting;
    const auto seed = fuzzSeed (0x4b4c554du);
    const auto iterations = fuzzIterations (4000);
    SCOPED_TRACE (fuzzRunDescription (seed, iterations));
    RandomSource random (seed);
    RandomDescription generator (random);
    auto loaded = 0;

    // ASSERT in checkPromises only returns from that helper, so HasFatalFailure is what stops the
    // loop after the first broken promise.
    for (int i = 0; i < iterations && ! HasFatalFailure(); ++i)
    {
        const auto text = generator.document();
        checkPromises (text);
        loaded += GuiConfig::loadFromJson (text).ok ? 1 : 0;
    }

    // The generator is meant to reach deep into the format, so a share of its texts must load.
    EXPECT_GT (loaded, iterations / 40);
}

// Every mutation starts again from the unchanged embedded description rather than from the
// previous mutant.
TEST (LoaderFuzz, MutatedEmbeddedDescriptionsKeepTheLoadersPromises)
{
    using namespace KelvarisLumTesting;
    const auto seed = fuzzSeed (20261216u);
    const auto iterations = fuzzIterations (1500);
    SCOPED_TRACE (fuzzRunDescription (seed, iterations));
    RandomSource random (seed);
    const auto original = juce::String::fromUTF8 (KelvarisLumGuiData::kelvarislum_gui_json,
                                                  KelvarisLumGuiData::kelvarislum_gui_jsonSize);

    for (int i = 0; i < iterations && ! HasFatalFailure(); ++i)
        checkPromises (mutated (original, random));
}
} // namespace
