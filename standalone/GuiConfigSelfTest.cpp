/*
 * Runs a GUI description loader against fixed JSON texts and checks how describeField sorts
 * editable fields. runGuiConfigSelfTest first runs the field test. It then checks the values
 * applied from a complete description, from a knob-layout theme alone and from a colours-only
 * text. Last, it checks that three bad texts are refused. The first failed check writes its
 * message into error and returns false, and the later checks are not run; true means every check
 * passed.
 */
#include "GuiConfigSelfTest.h"

namespace KelvarisLum
{
namespace
{
// completeDescriptionApplies checks values from this text: design width 900, two grid columns, the
// labels of mix, gain and match, and a knob arc thickness of 5.
const char* const completeDescription = R"json({
    "window": { "design": [900, 560] },
    "theme": {
        "colors": { "background": "#101820", "accent": "#AABBCCDD" },
        "fonts": { "title": { "size": 19, "bold": true } },
        "styles": { "knob": { "arcThickness": 5, "showValue": true } }
    },
    "ui": {
        "id": "root",
        "type": "grid",
        "columns": ["1fr", "260px"],
        "rows": ["36px", "1fr"],
        "areas": ["top top", "spectrum right"],
        "children": [
            {
                "id": "topPanel",
                "type": "flex",
                "area": "top",
                "children": [
                    { "type": "component", "componentId": "title", "label": "Smoke", "grow": 1 },
                    { "type": "component", "componentId": "bypass", "width": 72 }
                ]
            },
            { "type": "component", "componentId": "spectrum", "area": "spectrum" },
            {
                "id": "rightPanel",
                "type": "flex",
                "area": "right",
                "direction": "column",
                "children": [
                    { "type": "component", "componentId": "mix", "label": "Mix", "accent": "accent", "height": 82 },
                    { "type": "component", "componentId": "gain", "label": "Output", "accent": "accent", "height": 82 },
                    { "type": "component", "componentId": "match", "label": "Match", "accent": "accent", "height": 32 }
                ]
            }
        ]
    }
})json";

// Holds only theme styles, so a pass shows that the four knob text settings load without any "ui"
// section.
const char* const knobLayoutDescription = R"json({
    "theme": { "styles": { "knob": { "labelPosition": "left", "valuePosition": "inside", "sideTextWidth": 72, "textGap": 4 } } }
})json";

// Has no "ui" section, so the root's children after loading can only come from the loader's
// defaults; an empty child list fails the test.
const char* const coloursOnlyDescription = R"json({
    "theme": { "colors": { "background": "#112233" } }
})json";

// A colour name in place of the "#" hex form that the complete description uses; the test fails if
// the loader accepts it.
const char* const badColourDescription = R"json({
    "theme": { "colors": { "background": "blue" } }
})json";

// "wide" is neither a fraction like "1fr" nor a pixel size like "260px".
const char* const badSizeDescription = R"json({
    "ui": { "type": "grid", "columns": ["wide"] }
})json";

const char* const unknownComponentDescription = R"json({
    "ui": { "type": "component", "componentId": "doesNotExist" }
})json";

// Sets the message and returns false, so each check can end with a single return statement.
bool fail (juce::String& error, const juce::String& message)
{
    error = message;
    return false;
}

bool completeDescriptionApplies (const GuiConfig& config)
{
    return config.designWidth == 900
        && config.root.columns.size() == 2
        && config.component ("mix").label == "Mix"
        && config.component ("gain").label == "Output"
        && config.component ("match").label == "Match"
        && juce::approximatelyEqual (config.knobStyle.arcThickness, 5.0f);
}

bool knobLayoutApplies (const GuiConfigLoadResult& result)
{
    const auto& knob = result.config.knobStyle;

    return result.ok
        && knob.labelPosition == "left"
        && knob.valuePosition == "inside"
        && knob.sideTextWidth == 72
        && knob.textGap == 4;
}
} // namespace

bool isColourField (const juce::String& path, const juce::var& value)
{
    return path.startsWith ("theme.colors.") && value.isString();
}

bool pathEndsWithAny (const juce::String& path, const juce::StringArray& suffixes)
{
    for (const auto& suffix : suffixes)
        if (path.endsWith (suffix))
            return true;

    return false;
}

GuiFieldDescription describeField (const GuiFieldSchema& schema, const juce::String& path, const juce::var& value)
{
    GuiFieldDescription description;

    // Booleans are tested first, then colours, so a string under "theme.colors." is a colour even
    // when its key ends like a choice field, e.g. "theme.colors.type".
    if (value.isBool())
    {
        description.kind = GuiFieldKind::boolean;
        return description;
    }

    if (isColourField (path, value))
    {
        description.kind = GuiFieldKind::colour;
        return description;
    }

    // Each row pairs path suffixes with the schema's list of allowed words, and the first row with
    // a matching suffix wins. The leading dot makes "ui.type" match but not "ui.prototype".
    const std::pair<juce::StringArray, const juce::StringArray*> choiceFields[] = {
        { { ".type" }, &schema.nodeTypes },
        { { ".direction" }, &schema.directions },
        { { ".wrap" }, &schema.wrapModes },
        { { ".justifyContent" }, &schema.justifyModes },
        { { ".alignItems", ".alignSelf", ".justifySelf" }, &schema.alignModes },
        { { ".labelPosition", ".valuePosition" }, &schema.textPositions }
    };

    for (const auto& [suffixes, words] : choiceFields)
    {
        if (pathEndsWithAny (path, suffixes))
        {
            description.kind = GuiFieldKind::choice;
            description.choices = *words;
            return description;
        }
    }

    // Numbers step by 0.01 when the path contains "alpha" in any case (so "theme.Alpha" steps by
    // 0.01) and by 1 otherwise.
    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        description.kind = GuiFieldKind::number;
        description.step = path.containsIgnoreCase ("alpha") ? 0.01 : 1.0;
        return description;
    }

    // Arrays, objects and other values keep the kind that a default GuiFieldDescription holds.
    if (value.isString())
        description.kind = GuiFieldKind::text;

    return description;
}

bool runGuiFieldSchemaTest (juce::String& error)
{
    const GuiFieldSchema schema;

    if (describeField (schema, "ui.children[0].type", "flex").kind != GuiFieldKind::choice)
        return fail (error, "node type field was not detected as enum");

    if (describeField (schema, "theme.colors.background", "#101820").kind != GuiFieldKind::colour)
        return fail (error, "colour field was not detected");

    // Passes only if the schema's text positions include "inside" as well as the value given.
    if (! describeField (schema, "theme.styles.knob.labelPosition", "left").choices.contains ("inside"))
        return fail (error, "knob position enum is incomplete");

    return true;
}

bool runGuiConfigSelfTest (juce::String& error, GuiConfigLoader loader)
{
    if (! runGuiFieldSchemaTest (error))
        return false;

    {
        // The block limits each result to its own checks, so the next load can reuse the name.
        const auto result = loader (completeDescription);

        if (! result.ok)
            return fail (error, "valid GUI JSON failed: " + result.error);

        if (! completeDescriptionApplies (result.config))
            return fail (error, "valid GUI JSON did not apply expected values");
    }

    if (! knobLayoutApplies (loader (knobLayoutDescription)))
        return fail (error, "knob layout JSON did not apply expected values");

    {
        const auto result = loader (coloursOnlyDescription);

        if (! result.ok || result.config.root.children.empty())
            return fail (error, "partial GUI JSON did not keep defaults");
    }

    // Each text is paired with the message reported when the loader accepts it.
    const std::pair<const char*, const char*> rejectedCases[] = {
        { badColourDescription, "invalid GUI color was accepted" },
        { badSizeDescription, "invalid GUI size was accepted" },
        { unknownComponentDescription, "unknown component ID was accepted" }
    };

    for (const auto& [text, message] : rejectedCases)
        if (loader (text).ok)
            return fail (error, message);

    return true;
}
} // namespace KelvarisLum
