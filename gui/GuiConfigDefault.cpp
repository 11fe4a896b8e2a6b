/*
 * Builds the built-in GUI description. createDefault starts from a default-constructed GuiConfig,
 * fills in the theme colours, adds one display entry for each id in a fixed table, and builds the
 * layout tree. The tree is a three-row, two-column grid. Its children are the top bar, the
 * spectrum, the right control panel and the status bar, each a flex container or a component node.
 * Every child's area names a rectangle in the grid template.
 */
#include "GuiConfigDefault.h"

namespace KelvarisLum
{
namespace detail
{
void addComponentEntry (std::map<std::string, GuiConfig::Component>& components,
                        const char* id,
                        const char* label,
                        const char* accent,
                        juce::Justification justification)
{
    GuiConfig::Component entry;
    // Label and accent are read as UTF-8 text.
    entry.label = juce::String::fromUTF8 (label);
    entry.accent = juce::String::fromUTF8 (accent);
    entry.justification = justification;
    // emplace does not replace an existing key; this is how a repeated id keeps its first entry.
    components.emplace (std::string (id), entry);
}
} // namespace detail

namespace
{
using GuiSystem::LayoutNode;
using GuiSystem::SizeValue;

SizeValue pixels (float value)
{
    // A size in pixels, as opposed to a fraction of the free space.
    return { SizeValue::Kind::pixels, value };
}

SizeValue fraction (float value)
{
    return { SizeValue::Kind::fraction, value };
}

// Arguments run top, right, bottom, left, so edges (42, 12, 10, 12) means 42 on top and 12 on each
// side.
GuiSystem::EdgeSize edges (int top, int right, int bottom, int left)
{
    GuiSystem::EdgeSize e;
    e.top = top;
    e.right = right;
    e.bottom = bottom;
    e.left = left;
    return e;
}

/** A component node that names its component by id; sizes of 0 or less stay unset. */
LayoutNode componentNode (const char* id, int width, int height, float grow)
{
    LayoutNode node;
    node.type = LayoutNode::Type::component;
    node.id = id;
    // The node's own id and the component it places are the same string.
    node.componentId = id;
    node.grow = grow;

    // Passing 0 leaves the width unset; only a positive value becomes a pixel size.
    if (width > 0)
        node.width = pixels ((float) width);

    if (height > 0)
        node.height = pixels ((float) height);

    return node;
}

LayoutNode flexNode (const char* id, const char* direction)
{
    LayoutNode node;
    node.type = LayoutNode::Type::flex;
    node.id = id;
    node.direction = direction;
    // Every flex container built here uses "stretch" for alignItems.
    node.alignItems = "stretch";
    return node;
}

void addColours (GuiConfig& config)
{
    // Assigns the whole map, replacing any colours the config held before.
    config.colours = {
        { "background", juce::Colour (11, 13, 20) },
        { "panel", juce::Colour (18, 22, 36) },
        { "panelStrong", juce::Colour (22, 27, 43) },
        { "border", juce::Colour (31, 38, 55) },
        { "grid", juce::Colour (27, 33, 48) },
        { "stroke", juce::Colour (245, 247, 251) },
        { "muted", juce::Colour (140, 146, 164) },
        { "cyan", juce::Colour (106, 200, 216) },
        { "yellow", juce::Colour (230, 178, 58) },
        { "red", juce::Colour (214, 76, 76) },
        { "mint", juce::Colour (123, 220, 156) },
        { "purple", juce::Colour (122, 92, 255) },
        { "blue", juce::Colour (80, 160, 255) }
    };
}

void addComponentEntries (GuiConfig& config)
{
    const auto centred = juce::Justification (juce::Justification::centred);
    const auto left = juce::Justification (juce::Justification::centredLeft);

    struct Row
    {
        const char* id;
        const char* label;
        const char* accent;
        juce::Justification justification;
    };

    // Holds 31 rows: the 27 known component ids plus rightPanel, rightPanelHint, topPanel and
    // statusPanel, which are not in knownComponentIds.
    const Row rows[] = {
        { "title", "Kelvaris-LUM", "", left },
        { "bypass", "Bypass", "red", centred },
        { "hold", "Hold", "cyan", centred },
        { "learn", "Learn", "yellow", centred },
        { "clear", "Clear", "muted", centred },
        { "notes", "Notes", "blue", centred },
        { "harmonics", "Harm", "yellow", centred },
        { "midi", "MIDI", "purple", centred },
        { "center", "Center", "mint", centred },
        { "root", "Root", "", centred },
        { "mode", "Mode", "", centred },
        { "centerTarget", "Center", "", centred },
        { "rootCombo", "", "", centred },
        { "modeCombo", "", "", centred },
        { "noteGridFilterCombo", "", "", centred },
        { "centerTargetCombo", "", "", centred },
        { "freqOffset", "Freq", "blue", centred },
        { "gain", "Output", "mint", centred },
        { "mix", "Mix", "cyan", centred },
        { "match", "Match", "mint", centred },
        { "freqSpread", "Spread", "cyan", centred },
        { "stereoSpread", "Stereo", "purple", centred },
        { "steepness", "Steep", "yellow", centred },
        { "resonance", "Res", "red", centred },
        { "noise", "Noise", "muted", centred },
        { "rightPanel", "Resonator", "", centred },
        { "rightPanelHint", "global controls", "", centred },
        { "topPanel", "", "", centred },
        { "statusPanel", "", "", centred },
        { "status", "", "", left },
        { "spectrum", "", "", centred }
    };

    for (const auto& row : rows)
        detail::addComponentEntry (config.components, row.id, row.label, row.accent, row.justification);
}

LayoutNode topBar()
{
    auto bar = flexNode ("topPanel", "row");
    // "top" spans both columns of the grid template's first row.
    bar.area = "top";
    bar.gap = 4.0f;
    // Only the title has a grow of 1, so width beyond the fixed sizes goes to it; the four buttons
    // stay at 74 px.
    bar.children = {
        componentNode ("title", 160, 0, 1.0f),
        componentNode ("bypass", 74, 0, 0.0f),
        componentNode ("hold", 74, 0, 0.0f),
        componentNode ("learn", 74, 0, 0.0f),
        componentNode ("clear", 74, 0, 0.0f)
    };
    return bar;
}

LayoutNode spectrumNode()
{
    // Created with grow 0 and no size, then given grow 1 and a 4 px margin above and below.
    auto node = componentNode ("spectrum", 0, 0, 0.0f);
    node.area = "spectrum";
    node.margin = edges (4, 0, 4, 0);
    node.grow = 1.0f;
    return node;
}

LayoutNode rightPanel()
{
    // The label row and the combo row use the same widths, 58, 112 and 56, so each label lines up
    // with the combo below it.
    auto labels = flexNode ("tuningLabels", "row");
    labels.height = pixels (14.0f);
    labels.children = {
        componentNode ("root", 58, 0, 0.0f),
        componentNode ("mode", 112, 0, 0.0f),
        componentNode ("centerTarget", 56, 0, 0.0f)
    };

    auto combos = flexNode ("tuningCombos", "row");
    combos.height = pixels (32.0f);
    combos.children = {
        componentNode ("rootCombo", 58, 0, 0.0f),
        componentNode ("modeCombo", 112, 0, 0.0f),
        componentNode ("centerTargetCombo", 56, 0, 0.0f)
    };

    auto panel = flexNode ("rightPanel", "column");
    panel.area = "right";
    panel.padding = edges (42, 12, 10, 12);
    panel.gap = 4.0f;
    // Children stack top to bottom in this order: knobs are 74 px tall, and buttons and the two
    // tuning rows are 32 px.
    panel.children = {
        labels,
        combos,
        componentNode ("center", 0, 32, 0.0f),
        componentNode ("midi", 0, 32, 0.0f),
        componentNode ("freqOffset", 0, 74, 0.0f),
        componentNode ("mix", 0, 74, 0.0f),
        componentNode ("gain", 0, 74, 0.0f),
        componentNode ("match", 0, 32, 0.0f),
        componentNode ("freqSpread", 0, 74, 0.0f),
        componentNode ("stereoSpread", 0, 74, 0.0f),
        componentNode ("steepness", 0, 74, 0.0f),
        componentNode ("resonance", 0, 74, 0.0f),
        componentNode ("noise", 0, 74, 0.0f)
    };
    return panel;
}

LayoutNode statusBar()
{
    auto bar = flexNode ("statusPanel", "row");
    bar.area = "status";
    bar.padding = edges (5, 2, 5, 2);
    bar.gap = 4.0f;
    // The status text grows to fill the bar, while the note, filter and harmonic controls keep
    // fixed widths.
    bar.children = {
        componentNode ("status", 0, 0, 1.0f),
        componentNode ("notes", 78, 0, 0.0f),
        componentNode ("noteGridFilterCombo", 132, 0, 0.0f),
        componentNode ("harmonics", 78, 0, 0.0f)
    };
    return bar;
}

void buildLayoutTree (LayoutNode& root)
{
    // The grid has columns of one fraction and 244 px, and rows of 30 px, one fraction and 42 px.
    // The spectrum therefore takes the spare width and the middle row takes the spare height.
    root.type = LayoutNode::Type::grid;
    root.id = "root";
    root.padding = edges (10, 10, 10, 10);
    root.gap = 8.0f;
    root.columns = { fraction (1.0f), pixels (244.0f) };
    root.rows = { pixels (30.0f), fraction (1.0f), pixels (42.0f) };
    // The names "top", "spectrum", "right" and "status" each form a whole rectangle here, matching
    // the area set on each child below.
    root.areas = juce::StringArray { "top top", "spectrum right", "status status" };
    root.children = { topBar(), spectrumNode(), rightPanel(), statusBar() };
}
} // namespace

GuiConfig GuiConfig::createDefault()
{
    GuiConfig config;
    addColours (config);
    addComponentEntries (config);
    buildLayoutTree (config.root);
    return config;
}
} // namespace KelvarisLum
