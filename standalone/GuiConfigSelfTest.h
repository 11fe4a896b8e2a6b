#pragma once

#include "../gui/GuiConfig.h"

namespace KelvarisLum
{
/** The word lists of the description's choice fields. */
struct GuiFieldSchema
{
    juce::StringArray nodeTypes { "grid", "flex", "component", "spacer" };
    juce::StringArray directions { "row", "row-reverse", "column", "column-reverse" };
    juce::StringArray wrapModes { "none", "wrap", "wrap-reverse" };
    juce::StringArray justifyModes { "start", "end", "center", "space-between", "space-around" };
    juce::StringArray alignModes { "stretch", "start", "end", "center" };
    juce::StringArray textPositions { "top", "bottom", "left", "right", "inside", "hidden" };
};

enum class GuiFieldKind : int
{
    boolean = 0,
    number = 1,
    text = 2,
    colour = 3,
    choice = 4,
    other = 5
};

/** What kind of value a description field holds, its allowed words and its step. */
struct GuiFieldDescription
{
    GuiFieldKind kind = GuiFieldKind::other;
    juce::StringArray choices;
    double step = 1.0;
};

/** Classifies a field by its dotted JSON path (e.g. "ui.children[0].type") and its value. */
GuiFieldDescription describeField (const GuiFieldSchema& schema, const juce::String& path, const juce::var& value);

/** True when the path lies under "theme.colors." and the value is a string. */
bool isColourField (const juce::String& path, const juce::var& value);

/** True when the path ends with one of the suffixes (case-sensitive). */
bool pathEndsWithAny (const juce::String& path, const juce::StringArray& suffixes);

/** Three probes of the field schema; on failure the error text says which. */
bool runGuiFieldSchemaTest (juce::String& error);

/** The description loader the self-test drives. */
using GuiConfigLoader = GuiConfigLoadResult (*) (const juce::String& jsonText);

/** The schema test, then six fixed descriptions through the loader: three that must load with
    their values and three that must be rejected. On failure the error text is replaced by the
    first failure's message; on success it is left as it was. */
bool runGuiConfigSelfTest (juce::String& error, GuiConfigLoader loader = &GuiConfig::loadFromJson);
} // namespace KelvarisLum

// The editor's self-check calls it from outside the namespace.
using KelvarisLum::runGuiConfigSelfTest;
