/*
 * Reads the theme section of a GUI description into GuiConfig: named colours, ten font specs, and
 * the button, knob, panel and spectrum styles. readTheme walks colours, fonts and styles in that
 * order, each fetched through readObject, and an absent sub-object leaves that part of the config
 * alone. Every reader stops at the first bad value, sets error and returns false, and anything
 * already written into the config stays. Unknown keys only add warnings through warnUnknown,
 * except under colours, where every name is taken as a colour.
 */
#include "ThemeReader.h"

#include "JsonReading.h"

namespace KelvarisLum::detail
{
namespace
{
// Fixed paths that begin each error and warning, so a message names the JSON key it concerns, such
// as "theme.styles.knob".
const juce::String themePath { "theme" };
const juce::String fontsPath { "theme.fonts" };
const juce::String stylesPath { "theme.styles" };
const juce::String buttonPath { "theme.styles.button" };
const juce::String knobPath { "theme.styles.knob" };
const juce::String panelPath { "theme.styles.panel" };
const juce::String spectrumPath { "theme.styles.spectrum" };

// Each property becomes config.colours[name], replacing a colour of the same name or adding a new
// one, since no list of allowed names exists. The loop stops at the first non-string or malformed
// value, and the colours before it are already stored.
bool readColours (const juce::DynamicObject& colours, GuiConfig& config, juce::String& error)
{
    for (const auto& property : propertiesOf (colours))
    {
        const auto name = property.name.toString();
        const auto path = "theme.colors." + name;

        if (! property.value.isString())
        {
            error = path + " must be a hex string";
            return false;
        }

        juce::Colour colour;

        if (! parseHexColour (property.value.toString(), colour))
        {
            error = path + " must be #RRGGBB or #RRGGBBAA";
            return false;
        }

        config.colours[name.toStdString()] = colour;
    }

    return true;
}

// A missing key is not an error: font stays null and the spec keeps its current values. If
// readObject fails, its error is passed on as is.
bool parseFontSpec (const juce::DynamicObject& fonts, const char* key, GuiConfig::FontSpec& out,
                    juce::String& error, juce::StringArray& warnings)
{
    juce::DynamicObject* font = nullptr;

    if (! readObject (fonts, key, font, error, fontsPath))
        return false;

    if (font == nullptr)
        return true;

    const auto path = pathFor (fontsPath, key);
    // Only size and bold are read; any other key is warned about and then ignored.
    warnUnknown (*font, path, { "size", "bold" }, warnings);

    return readFloat (*font, "size", out.size, error, path)
        && readBool (*font, "bold", out.bold, error, path);
}

bool readFonts (const juce::DynamicObject& fonts, GuiConfig& config,
                juce::String& error, juce::StringArray& warnings)
{
    warnUnknown (fonts, fontsPath,
                 { "title", "status", "comboLabel", "panelTitle", "panelHint",
                   "buttonText", "knobLabel", "knobValue", "gridLabel", "harmonicLabel" },
                 warnings);

    // The chain short-circuits, so a bad "panelTitle" leaves panelHint through harmonicLabel
    // untouched while title, status and comboLabel are already applied.
    return parseFontSpec (fonts, "title", config.titleFont, error, warnings)
        && parseFontSpec (fonts, "status", config.statusFont, error, warnings)
        && parseFontSpec (fonts, "comboLabel", config.comboLabelFont, error, warnings)
        && parseFontSpec (fonts, "panelTitle", config.panelTitleFont, error, warnings)
        && parseFontSpec (fonts, "panelHint", config.panelHintFont, error, warnings)
        && parseFontSpec (fonts, "buttonText", config.buttonTextFont, error, warnings)
        && parseFontSpec (fonts, "knobLabel", config.knobLabelFont, error, warnings)
        && parseFontSpec (fonts, "knobValue", config.knobValueFont, error, warnings)
        && parseFontSpec (fonts, "gridLabel", config.gridLabelFont, error, warnings)
        && parseFontSpec (fonts, "harmonicLabel", config.harmonicLabelFont, error, warnings);
}

// Every style reader below has this shape: fetch the sub-object from theme.styles, return true
// when it is absent, warn on unknown keys, then read the fields in order until one fails.
bool parseButtonStyle (const juce::DynamicObject& styles, GuiConfig::ButtonStyle& out,
                       juce::String& error, juce::StringArray& warnings)
{
    juce::DynamicObject* button = nullptr;

    if (! readObject (styles, "button", button, error, stylesPath))
        return false;

    if (button == nullptr)
        return true;

    const auto& b = *button;
    const auto& p = buttonPath;
    warnUnknown (b, p,
                 { "radius", "borderWidth", "offAlpha", "hoverAlpha", "activeAlpha",
                   "offBorderAlpha", "activeBorderAlpha", "textPaddingX", "textPaddingY" },
                 warnings);

    return readFloat (b, "radius", out.radius, error, p)
        && readFloat (b, "borderWidth", out.borderWidth, error, p)
        && readFloat (b, "offAlpha", out.offAlpha, error, p)
        && readFloat (b, "hoverAlpha", out.hoverAlpha, error, p)
        && readFloat (b, "activeAlpha", out.activeAlpha, error, p)
        && readFloat (b, "offBorderAlpha", out.offBorderAlpha, error, p)
        && readFloat (b, "activeBorderAlpha", out.activeBorderAlpha, error, p)
        && readInt (b, "textPaddingX", out.textPaddingX, error, p)
        && readInt (b, "textPaddingY", out.textPaddingY, error, p);
}

// The word is trimmed and lower-cased before the check, so " Left " passes, and any word outside
// these twelve fails.
bool isKnownKnobPosition (const juce::String& position)
{
    static const juce::StringArray words { "top", "above", "bottom", "below", "left", "right",
                                           "inside", "center", "centre", "hidden", "none", "off" };
    return words.contains (position.trim().toLowerCase());
}

bool parseKnobStyle (const juce::DynamicObject& styles, GuiConfig::KnobStyle& out,
                     juce::String& error, juce::StringArray& warnings)
{
    juce::DynamicObject* knob = nullptr;

    if (! readObject (styles, "knob", knob, error, stylesPath))
        return false;

    if (knob == nullptr)
        return true;

    const auto& k = *knob;
    const auto& p = knobPath;
    warnUnknown (k, p,
                 { "labelPosition", "valuePosition", "labelHeight", "valueHeight", "sideTextWidth",
                   "textGap", "dialPadding", "radiusScale", "pointerScale", "arcThickness",
                   "pointerThickness", "backgroundAlpha", "startAnglePi", "endAnglePi", "showValue" },
                 warnings);

    const auto allRead = readString (k, "labelPosition", out.labelPosition, error, p)
                      && readString (k, "valuePosition", out.valuePosition, error, p)
                      && readInt (k, "labelHeight", out.labelHeight, error, p)
                      && readInt (k, "valueHeight", out.valueHeight, error, p)
                      && readInt (k, "sideTextWidth", out.sideTextWidth, error, p)
                      && readInt (k, "textGap", out.textGap, error, p)
                      && readInt (k, "dialPadding", out.dialPadding, error, p)
                      && readFloat (k, "radiusScale", out.radiusScale, error, p)
                      && readFloat (k, "pointerScale", out.pointerScale, error, p)
                      && readFloat (k, "arcThickness", out.arcThickness, error, p)
                      && readFloat (k, "pointerThickness", out.pointerThickness, error, p)
                      && readFloat (k, "backgroundAlpha", out.backgroundAlpha, error, p)
                      && readFloat (k, "startAnglePi", out.startAnglePi, error, p)
                      && readFloat (k, "endAnglePi", out.endAnglePi, error, p)
                      && readBool (k, "showValue", out.showValue, error, p);

    if (! allRead)
        return false;

    // The check runs only after every field is read, so it judges the final pair, including a
    // position kept from before when the description names only the other one. A failure here
    // still leaves the values just read in out.
    if (! isKnownKnobPosition (out.labelPosition) || ! isKnownKnobPosition (out.valuePosition))
    {
        error = "theme.styles.knob label/value position must be top, bottom, left, right, inside, or hidden";
        return false;
    }

    return true;
}

bool parsePanelStyle (const juce::DynamicObject& styles, GuiConfig::PanelStyle& out,
                      juce::String& error, juce::StringArray& warnings)
{
    juce::DynamicObject* panel = nullptr;

    if (! readObject (styles, "panel", panel, error, stylesPath))
        return false;

    if (panel == nullptr)
        return true;

    const auto& o = *panel;
    const auto& p = panelPath;
    warnUnknown (o, p, { "headerPaddingX", "headerPaddingY", "headerHeight", "titleHeight", "borderWidth" },
                 warnings);

    return readInt (o, "headerPaddingX", out.headerPaddingX, error, p)
        && readInt (o, "headerPaddingY", out.headerPaddingY, error, p)
        && readInt (o, "headerHeight", out.headerHeight, error, p)
        && readInt (o, "titleHeight", out.titleHeight, error, p)
        && readFloat (o, "borderWidth", out.borderWidth, error, p);
}

bool parseSpectrumStyle (const juce::DynamicObject& styles, GuiConfig::SpectrumStyle& out,
                         juce::String& error, juce::StringArray& warnings)
{
    juce::DynamicObject* spectrum = nullptr;

    if (! readObject (styles, "spectrum", spectrum, error, stylesPath))
        return false;

    if (spectrum == nullptr)
        return true;

    const auto& s = *spectrum;
    const auto& p = spectrumPath;
    warnUnknown (s, p,
                 { "panelRadius", "borderWidth", "graphPaddingX", "graphPaddingY", "gridLabelAlpha",
                   "traceAlpha", "traceThickness", "inputTraceAlpha", "inputTraceThickness",
                   "outputTraceAlpha", "outputTraceThickness", "noteGridAlpha", "harmonicGridAlpha",
                   "harmonicLabelAlpha", "ghostAlpha", "ghostRadius", "ghostLineThickness",
                   "nodeHaloRadius", "nodeRadius", "nodeOutlineRadius", "nodeOutlineWidth",
                   "nodeHitRadius", "selectedOutlineAlpha", "nodeOutlineAlpha", "nodeHaloAlpha" },
                 warnings);

    // The trace fields are read first because the input-trace copies below take their values.
    const auto traceRead = readFloat (s, "panelRadius", out.panelRadius, error, p)
                        && readFloat (s, "borderWidth", out.borderWidth, error, p)
                        && readFloat (s, "graphPaddingX", out.graphPaddingX, error, p)
                        && readFloat (s, "graphPaddingY", out.graphPaddingY, error, p)
                        && readFloat (s, "gridLabelAlpha", out.gridLabelAlpha, error, p)
                        && readFloat (s, "traceAlpha", out.traceAlpha, error, p)
                        && readFloat (s, "traceThickness", out.traceThickness, error, p);

    if (! traceRead)
        return false;

    // Older descriptions name only one trace; the input trace then follows it.
    if (! hasProperty (s, "inputTraceAlpha"))
        out.inputTraceAlpha = out.traceAlpha;

    if (! hasProperty (s, "inputTraceThickness"))
        out.inputTraceThickness = out.traceThickness;

    // These reads come after the copies, so an explicit key still replaces the copied value.
    // Example: traceAlpha 0.6 with no inputTraceAlpha gives 0.6 for both.
    return readFloat (s, "inputTraceAlpha", out.inputTraceAlpha, error, p)
        && readFloat (s, "inputTraceThickness", out.inputTraceThickness, error, p)
        && readFloat (s, "outputTraceAlpha", out.outputTraceAlpha, error, p)
        && readFloat (s, "outputTraceThickness", out.outputTraceThickness, error, p)
        && readFloat (s, "noteGridAlpha", out.noteGridAlpha, error, p)
        && readFloat (s, "harmonicGridAlpha", out.harmonicGridAlpha, error, p)
        && readFloat (s, "harmonicLabelAlpha", out.harmonicLabelAlpha, error, p)
        && readFloat (s, "ghostAlpha", out.ghostAlpha, error, p)
        && readFloat (s, "ghostRadius", out.ghostRadius, error, p)
        && readFloat (s, "ghostLineThickness", out.ghostLineThickness, error, p)
        && readFloat (s, "nodeHaloRadius", out.nodeHaloRadius, error, p)
        && readFloat (s, "nodeRadius", out.nodeRadius, error, p)
        && readFloat (s, "nodeOutlineRadius", out.nodeOutlineRadius, error, p)
        && readFloat (s, "nodeOutlineWidth", out.nodeOutlineWidth, error, p)
        && readFloat (s, "nodeHitRadius", out.nodeHitRadius, error, p)
        && readFloat (s, "selectedOutlineAlpha", out.selectedOutlineAlpha, error, p)
        && readFloat (s, "nodeOutlineAlpha", out.nodeOutlineAlpha, error, p)
        && readFloat (s, "nodeHaloAlpha", out.nodeHaloAlpha, error, p);
}

// The sub-styles are read in the fixed order button, knob, panel, spectrum, and the first failure
// skips the rest.
bool readStyles (const juce::DynamicObject& styles, GuiConfig& config,
                 juce::String& error, juce::StringArray& warnings)
{
    warnUnknown (styles, stylesPath, { "button", "knob", "panel", "spectrum" }, warnings);

    return parseButtonStyle (styles, config.buttonStyle, error, warnings)
        && parseKnobStyle (styles, config.knobStyle, error, warnings)
        && parsePanelStyle (styles, config.panelStyle, error, warnings)
        && parseSpectrumStyle (styles, config.spectrumStyle, error, warnings);
}
} // namespace

// Example: " #FF8000 " is trimmed, loses its '#', and gives red 255, green 128, blue 0 with alpha
// 255, while "#FF800080" gives alpha 128. out is written only on success.
bool parseHexColour (const juce::String& text, juce::Colour& out)
{
    auto digits = text.trim();

    // Only one leading '#' is removed, so "##FF8000" keeps seven characters and fails the length
    // test.
    if (digits.startsWithChar ('#'))
        digits = digits.substring (1);

    const auto length = digits.length();

    // The length test refuses three- and four-digit short forms. containsOnly refuses blanks
    // inside the text, because only the ends were trimmed.
    if ((length != 6 && length != 8) || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    const auto byteAt = [&digits] (int index)
    {
        // Byte n is the pair of digits at 2n and 2n+1, read as hex; the length test above makes
        // sure the pair exists.
        return (juce::uint8) digits.substring (index * 2, index * 2 + 2).getHexValue32();
    };

    out = juce::Colour (byteAt (0), byteAt (1), byteAt (2), length == 8 ? byteAt (3) : (juce::uint8) 255);
    return true;
}

// Unknown theme keys only warn, and each of the three known keys is optional.
bool readTheme (const juce::DynamicObject& theme, GuiConfig& config,
                juce::String& error, juce::StringArray& warnings)
{
    warnUnknown (theme, themePath, { "colors", "fonts", "styles" }, warnings);

    juce::DynamicObject* colours = nullptr;
    juce::DynamicObject* fonts = nullptr;
    juce::DynamicObject* styles = nullptr;

    if (! readObject (theme, "colors", colours, error, themePath))
        return false;

    if (colours != nullptr && ! readColours (*colours, config, error))
        return false;

    if (! readObject (theme, "fonts", fonts, error, themePath))
        return false;

    if (fonts != nullptr && ! readFonts (*fonts, config, error, warnings))
        return false;

    if (! readObject (theme, "styles", styles, error, themePath))
        return false;

    // A missing styles object counts as success, the same as missing colours or fonts above.
    return styles == nullptr || readStyles (*styles, config, error, warnings);
}
} // namespace KelvarisLum::detail
