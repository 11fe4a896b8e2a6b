/*
 * Compares two GUI descriptions, or two layout trees, and collects a readable name for each
 * compared field whose values disagree. Each static `between` overload makes a fresh diff, runs
 * one comparison, and returns the names it gathered; an empty list means every compared field
 * matched. Each comparison step hands a test and a name to `note`, which keeps the name only when
 * the test failed. Layout nodes are walked recursively with a growing path, so a name points at
 * one node of the tree. `describe` turns the list into text for a test's failure message.
 */
#pragma once

#include "gui/GuiConfig.h"

#include <gtest/gtest.h>

// Names every field in which two descriptions differ, so that a failing comparison says where.
namespace KelvarisLumTest
{
using KelvarisLum::GuiConfig;
using GuiSystem::LayoutNode;
using GuiSystem::SizeValue;

class GuiConfigDiff
{
public:
    // With includeTree false the root layout tree is skipped, so two descriptions can be compared
    // on sizes, fonts, styles, colours and entries alone.
    static juce::StringArray between (const GuiConfig& a, const GuiConfig& b, bool includeTree = true)
    {
        GuiConfigDiff diff;
        diff.compareConfigs (a, b, includeTree);
        return diff.differences;
    }

    // The path starts at "root", the same prefix a full description comparison gives its tree, so
    // names from both overloads read alike.
    static juce::StringArray between (const LayoutNode& a, const LayoutNode& b)
    {
        GuiConfigDiff diff;
        diff.compareNodes (a, b, "root");
        return diff.differences;
    }

private:
    // Names in the order the comparisons ran; with the paired loops below, a colour or entry name
    // is added at most once for being missing.
    juce::StringArray differences;

    // The single point where a difference is recorded; a true test adds nothing.
    void note (bool same, const juce::String& what)
    {
        if (! same)
            differences.add (what);
    }

    // Values are compared exactly, so two sizes of the same kind that differ by any rounding count
    // as different.
    static bool sameSize (const SizeValue& a, const SizeValue& b)
    {
        return a.kind == b.kind && a.value == b.value;
    }

    static bool sameEdges (const GuiSystem::EdgeSize& a, const GuiSystem::EdgeSize& b)
    {
        return a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.left == b.left;
    }

    static bool sameTracks (const std::vector<SizeValue>& a, const std::vector<SizeValue>& b)
    {
        // The four-iterator form returns false when the lengths differ, so track lists of
        // different counts are reported without reading past the shorter one.
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), sameSize);
    }

    void compareFont (const GuiConfig::FontSpec& a, const GuiConfig::FontSpec& b, const char* name)
    {
        // Only size and bold are compared here; one name covers both, so a failure does not say
        // which of the two differed.
        note (a.size == b.size && a.bold == b.bold, name);
    }

    void compareConfigs (const GuiConfig& a, const GuiConfig& b, bool includeTree)
    {
        // One name covers both dimensions: a design width of 1180 against 1200 with equal heights
        // is reported as just "design".
        note (a.designWidth == b.designWidth && a.designHeight == b.designHeight, "design");
        note (a.minWidth == b.minWidth && a.minHeight == b.minHeight, "min");
        note (a.maxWidth == b.maxWidth && a.maxHeight == b.maxHeight, "max");

        compareFont (a.titleFont, b.titleFont, "titleFont");
        compareFont (a.statusFont, b.statusFont, "statusFont");
        compareFont (a.comboLabelFont, b.comboLabelFont, "comboLabelFont");
        compareFont (a.panelTitleFont, b.panelTitleFont, "panelTitleFont");
        compareFont (a.panelHintFont, b.panelHintFont, "panelHintFont");
        compareFont (a.buttonTextFont, b.buttonTextFont, "buttonTextFont");
        compareFont (a.knobLabelFont, b.knobLabelFont, "knobLabelFont");
        compareFont (a.knobValueFont, b.knobValueFont, "knobValueFont");
        compareFont (a.gridLabelFont, b.gridLabelFont, "gridLabelFont");
        compareFont (a.harmonicLabelFont, b.harmonicLabelFont, "harmonicLabelFont");

        const auto& ba = a.buttonStyle;
        const auto& bb = b.buttonStyle;
        note (ba.radius == bb.radius, "button.radius");
        note (ba.borderWidth == bb.borderWidth, "button.borderWidth");
        note (ba.offAlpha == bb.offAlpha, "button.offAlpha");
        note (ba.hoverAlpha == bb.hoverAlpha, "button.hoverAlpha");
        note (ba.activeAlpha == bb.activeAlpha, "button.activeAlpha");
        note (ba.offBorderAlpha == bb.offBorderAlpha, "button.offBorderAlpha");
        note (ba.activeBorderAlpha == bb.activeBorderAlpha, "button.activeBorderAlpha");
        note (ba.textPaddingX == bb.textPaddingX, "button.textPaddingX");
        note (ba.textPaddingY == bb.textPaddingY, "button.textPaddingY");

        const auto& ka = a.knobStyle;
        const auto& kb = b.knobStyle;
        note (ka.labelPosition == kb.labelPosition, "knob.labelPosition");
        note (ka.valuePosition == kb.valuePosition, "knob.valuePosition");
        note (ka.labelHeight == kb.labelHeight, "knob.labelHeight");
        note (ka.valueHeight == kb.valueHeight, "knob.valueHeight");
        note (ka.sideTextWidth == kb.sideTextWidth, "knob.sideTextWidth");
        note (ka.textGap == kb.textGap, "knob.textGap");
        note (ka.dialPadding == kb.dialPadding, "knob.dialPadding");
        note (ka.radiusScale == kb.radiusScale, "knob.radiusScale");
        note (ka.pointerScale == kb.pointerScale, "knob.pointerScale");
        note (ka.arcThickness == kb.arcThickness, "knob.arcThickness");
        note (ka.pointerThickness == kb.pointerThickness, "knob.pointerThickness");
        note (ka.backgroundAlpha == kb.backgroundAlpha, "knob.backgroundAlpha");
        note (ka.startAnglePi == kb.startAnglePi, "knob.startAnglePi");
        note (ka.endAnglePi == kb.endAnglePi, "knob.endAnglePi");
        note (ka.showValue == kb.showValue, "knob.showValue");

        const auto& pa = a.panelStyle;
        const auto& pb = b.panelStyle;
        note (pa.headerPaddingX == pb.headerPaddingX, "panel.headerPaddingX");
        note (pa.headerPaddingY == pb.headerPaddingY, "panel.headerPaddingY");
        note (pa.headerHeight == pb.headerHeight, "panel.headerHeight");
        note (pa.titleHeight == pb.titleHeight, "panel.titleHeight");
        note (pa.borderWidth == pb.borderWidth, "panel.borderWidth");

        const auto& sa = a.spectrumStyle;
        const auto& sb = b.spectrumStyle;
        // Pointers to float members of the spectrum style, paired with their names, so one loop
        // compares them all; a float field without a row here is never compared, and the
        // member-pointer type admits float fields only.
        const std::pair<const char*, float GuiConfig::SpectrumStyle::*> spectrumFields[] = {
            { "panelRadius", &GuiConfig::SpectrumStyle::panelRadius },
            { "borderWidth", &GuiConfig::SpectrumStyle::borderWidth },
            { "graphPaddingX", &GuiConfig::SpectrumStyle::graphPaddingX },
            { "graphPaddingY", &GuiConfig::SpectrumStyle::graphPaddingY },
            { "gridLabelAlpha", &GuiConfig::SpectrumStyle::gridLabelAlpha },
            { "traceAlpha", &GuiConfig::SpectrumStyle::traceAlpha },
            { "traceThickness", &GuiConfig::SpectrumStyle::traceThickness },
            { "inputTraceAlpha", &GuiConfig::SpectrumStyle::inputTraceAlpha },
            { "inputTraceThickness", &GuiConfig::SpectrumStyle::inputTraceThickness },
            { "outputTraceAlpha", &GuiConfig::SpectrumStyle::outputTraceAlpha },
            { "outputTraceThickness", &GuiConfig::SpectrumStyle::outputTraceThickness },
            { "noteGridAlpha", &GuiConfig::SpectrumStyle::noteGridAlpha },
            { "harmonicGridAlpha", &GuiConfig::SpectrumStyle::harmonicGridAlpha },
            { "harmonicLabelAlpha", &GuiConfig::SpectrumStyle::harmonicLabelAlpha },
            { "ghostAlpha", &GuiConfig::SpectrumStyle::ghostAlpha },
            { "ghostRadius", &GuiConfig::SpectrumStyle::ghostRadius },
            { "ghostLineThickness", &GuiConfig::SpectrumStyle::ghostLineThickness },
            { "nodeHaloRadius", &GuiConfig::SpectrumStyle::nodeHaloRadius },
            { "nodeRadius", &GuiConfig::SpectrumStyle::nodeRadius },
            { "nodeOutlineRadius", &GuiConfig::SpectrumStyle::nodeOutlineRadius },
            { "nodeOutlineWidth", &GuiConfig::SpectrumStyle::nodeOutlineWidth },
            { "nodeHitRadius", &GuiConfig::SpectrumStyle::nodeHitRadius },
            { "selectedOutlineAlpha", &GuiConfig::SpectrumStyle::selectedOutlineAlpha },
            { "nodeOutlineAlpha", &GuiConfig::SpectrumStyle::nodeOutlineAlpha },
            { "nodeHaloAlpha", &GuiConfig::SpectrumStyle::nodeHaloAlpha }
        };

        // Each name gets the "spectrum." prefix, so a differing ghost alpha is reported as
        // "spectrum.ghostAlpha".
        for (const auto& [name, member] : spectrumFields)
            note (sa.*member == sb.*member, juce::String ("spectrum.") + name);

        compareColours (a, b);
        compareEntries (a, b);

        if (includeTree)
            compareNodes (a.root, b.root, "root");
    }

    void compareColours (const GuiConfig& a, const GuiConfig& b)
    {
        // Catches colours that b lacks or holds with another value; a colour present in both but
        // differing is reported only by this loop.
        for (const auto& [name, colour] : a.colours)
        {
            const auto other = b.colours.find (name);
            note (other != b.colours.end() && other->second == colour, "colour " + juce::String (name));
        }

        // Catches colours that only b has; names found in both were already judged above, so none
        // is reported twice.
        for (const auto& [name, colour] : b.colours)
            note (a.colours.count (name) != 0, "colour " + juce::String (name));
    }

    void compareEntries (const GuiConfig& a, const GuiConfig& b)
    {
        for (const auto& [id, entry] : a.components)
        {
            const auto found = b.components.find (id);

            // A missing entry is reported by its bare name and its fields are skipped, since there
            // is nothing to compare them with.
            if (found == b.components.end())
            {
                differences.add ("entry " + juce::String (id));
                continue;
            }

            const auto& other = found->second;
            const auto prefix = "entry " + juce::String (id) + ".";
            note (entry.label == other.label, prefix + "label");
            note (entry.accent == other.accent, prefix + "accent");
            note (entry.justification == other.justification, prefix + "justification");
            note (entry.visible == other.visible, prefix + "visible");
            note (entry.width == other.width, prefix + "width");
            note (entry.height == other.height, prefix + "height");
        }

        // Entries only b has; the same bare name as a missing entry above, so the list does not
        // say which side lacks it.
        for (const auto& [id, entry] : b.components)
            note (a.components.count (id) != 0, "entry " + juce::String (id));
    }

    void compareNodes (const LayoutNode& a, const LayoutNode& b, const juce::String& path)
    {
        // Every field name is appended to the node's path, giving names such as
        // "root.children[1].gap".
        const auto prefix = path + ".";
        note (a.type == b.type, prefix + "type");
        note (a.id == b.id, prefix + "id");
        note (a.componentId == b.componentId, prefix + "componentId");
        note (a.area == b.area, prefix + "area");
        note (a.style == b.style, prefix + "style");
        note (a.visible == b.visible, prefix + "visible");
        note (sameEdges (a.padding, b.padding), prefix + "padding");
        note (sameEdges (a.margin, b.margin), prefix + "margin");
        note (a.gap == b.gap, prefix + "gap");
        note (a.order == b.order, prefix + "order");
        note (sameSize (a.width, b.width), prefix + "width");
        note (sameSize (a.height, b.height), prefix + "height");
        note (sameSize (a.minWidth, b.minWidth), prefix + "minWidth");
        note (sameSize (a.minHeight, b.minHeight), prefix + "minHeight");
        note (sameSize (a.maxWidth, b.maxWidth), prefix + "maxWidth");
        note (sameSize (a.maxHeight, b.maxHeight), prefix + "maxHeight");
        note (sameSize (a.basis, b.basis), prefix + "basis");
        note (a.grow == b.grow, prefix + "grow");
        note (a.shrink == b.shrink, prefix + "shrink");
        note (a.direction == b.direction, prefix + "direction");
        note (a.wrap == b.wrap, prefix + "wrap");
        note (a.justifyContent == b.justifyContent, prefix + "justifyContent");
        note (a.alignItems == b.alignItems, prefix + "alignItems");
        note (a.justifySelf == b.justifySelf, prefix + "justifySelf");
        note (a.alignSelf == b.alignSelf, prefix + "alignSelf");
        note (sameTracks (a.columns, b.columns), prefix + "columns");
        note (sameTracks (a.rows, b.rows), prefix + "rows");
        note (a.areas == b.areas, prefix + "areas");

        // Children are paired by position, so differing counts would shift every pair; one
        // "children" name is recorded instead and the subtree is not descended.
        if (a.children.size() != b.children.size())
        {
            differences.add (prefix + "children");
            return;
        }

        // Each child extends the path with its index, for example "root.children[2]" and then
        // "root.children[2].children[0]", so a nested difference names its exact node.
        for (size_t i = 0; i < a.children.size(); ++i)
            compareNodes (a.children[i], b.children[i], path + ".children[" + juce::String ((int) i) + "]");
    }
};

// Joins the names with ", " into a std::string that gtest's failure stream can take; an empty list
// gives an empty string.
inline std::string describe (const juce::StringArray& lines)
{
    return lines.joinIntoString (", ").toStdString();
}
} // namespace KelvarisLumTest
