#pragma once

#include "LayoutTypes.h"

#include <map>
#include <set>
#include <string>

namespace KelvarisLum
{
struct GuiConfigLoadResult;

/** The GUI description in memory: window limits, fonts, styles, colours, component entries
    and the layout tree. A plain value; every member starts at its built-in value. */
struct GuiConfig
{
    struct FontSpec
    {
        float size = 12.0f;
        bool bold = false;

        /** The framework font this spec stands for: default typeface, this height and style. */
        juce::Font toFontOptions() const;
    };

    struct ButtonStyle
    {
        float radius = 7.0f;
        float borderWidth = 1.0f;
        float offAlpha = 0.09f;
        float hoverAlpha = 0.17f;
        float activeAlpha = 0.28f;
        float offBorderAlpha = 0.55f;
        float activeBorderAlpha = 0.95f;
        int textPaddingX = 6;
        int textPaddingY = 0;
    };

    struct KnobStyle
    {
        juce::String labelPosition { "top" };
        juce::String valuePosition { "bottom" };
        int labelHeight = 15;
        int valueHeight = 14;
        int sideTextWidth = 58;
        int textGap = 2;
        int dialPadding = 5;
        float radiusScale = 0.38f;
        float pointerScale = 0.82f;
        float arcThickness = 4.0f;
        float pointerThickness = 2.0f;
        float backgroundAlpha = 0.9f;
        float startAnglePi = 1.25f;
        float endAnglePi = 2.75f;
        bool showValue = true;
    };

    struct PanelStyle
    {
        int headerPaddingX = 14;
        int headerPaddingY = 8;
        int headerHeight = 30;
        int titleHeight = 18;
        float borderWidth = 1.0f;
    };

    struct SpectrumStyle
    {
        float panelRadius = 8.0f;
        float borderWidth = 1.0f;
        float graphPaddingX = 14.0f;
        float graphPaddingY = 12.0f;
        float gridLabelAlpha = 0.45f;
        float traceAlpha = 0.36f;
        float traceThickness = 1.1f;
        float inputTraceAlpha = 0.36f;
        float inputTraceThickness = 1.1f;
        float outputTraceAlpha = 0.9f;
        float outputTraceThickness = 2.2f;
        float noteGridAlpha = 0.18f;
        float harmonicGridAlpha = 0.28f;
        float harmonicLabelAlpha = 0.65f;
        float ghostAlpha = 0.22f;
        float ghostRadius = 7.0f;
        float ghostLineThickness = 1.0f;
        float nodeHaloRadius = 12.0f;
        float nodeRadius = 5.5f;
        float nodeOutlineRadius = 8.0f;
        float nodeOutlineWidth = 1.2f;
        float nodeHitRadius = 15.0f;
        float selectedOutlineAlpha = 0.95f;
        float nodeOutlineAlpha = 0.55f;
        float nodeHaloAlpha = 0.2f;
    };

    /** One display entry per component id. */
    struct Component
    {
        juce::String label;
        juce::String accent;
        juce::Justification justification { juce::Justification::centred };
        bool visible = true;
        int width = -1;
        int height = -1;
    };

    int designWidth = 1180;
    int designHeight = 740;
    int minWidth = 900;
    int minHeight = 560;
    int maxWidth = 2200;
    int maxHeight = 1380;

    FontSpec titleFont { 18.0f, true };
    FontSpec statusFont { 13.0f, true };
    FontSpec comboLabelFont { 11.0f, true };
    FontSpec panelTitleFont { 16.0f, true };
    FontSpec panelHintFont { 11.0f, false };
    FontSpec buttonTextFont { 12.0f, true };
    FontSpec knobLabelFont { 11.0f, true };
    FontSpec knobValueFont { 11.0f, false };
    FontSpec gridLabelFont { 10.0f, false };
    FontSpec harmonicLabelFont { 10.0f, false };

    ButtonStyle buttonStyle;
    KnobStyle knobStyle;
    PanelStyle panelStyle;
    SpectrumStyle spectrumStyle;

    GuiSystem::LayoutNode root;
    std::map<std::string, juce::Colour> colours;
    std::map<std::string, Component> components;

    /** The built-in description. */
    static GuiConfig createDefault();

    /** Reads a JSON description over the built-in one. */
    static GuiConfigLoadResult loadFromJson (const juce::String& jsonText);

    /** The theme colour of that name; opaque F5F7FB when there is none. */
    juce::Colour colour (const juce::String& name) const;

    /** The entry of that id; a shared empty entry when there is none. */
    const Component& component (const char* id) const;
};

/** The loader's answer. */
struct GuiConfigLoadResult
{
    GuiConfig config = GuiConfig::createDefault();
    bool ok = false;
    juce::String error;
    juce::StringArray warnings;
};

/** The 27 component ids a layout node may place. */
const std::set<std::string>& knownComponentIds();
} // namespace KelvarisLum
