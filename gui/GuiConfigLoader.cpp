/*
 * Reads a JSON GUI description on top of the built-in one. The text is first checked for forms the
 * framework parser cannot handle, then parsed. Unknown keys get warnings, and the window, theme
 * and ui sections are read in that order, stopping at the first error. Each section writes into
 * result.config in place, so after an error the config keeps whatever earlier sections wrote; ok
 * becomes true only after every section succeeded and the window sizes were put in order.
 */
#include "GuiConfig.h"

#include "JsonReading.h"
#include "JsonTextShape.h"
#include "LayoutNodeReader.h"
#include "ThemeReader.h"

namespace KelvarisLum
{
namespace
{
using namespace detail;

/** A [width, height] pair; both are written or neither. */
bool readWindowPair (const juce::DynamicObject& window, const char* key, int& width, int& height,
                     juce::String& error)
{
    // A missing key is no error and leaves the built-in pair unchanged.
    if (! hasProperty (window, key))
        return true;

    const auto path = "window." + juce::String::fromUTF8 (key);
    const auto value = getProperty (window, key);

    // Anything but a two-element array is refused, including one or three numbers.
    if (! value.isArray() || value.size() != 2)
    {
        error = path + " must be [width, height]";
        return false;
    }

    if (! isJsonNumber (value[0]) || ! isJsonNumber (value[1]))
    {
        error = path + " must contain numbers";
        return false;
    }

    // Both numbers are written only after both checks pass, so a refused pair leaves width and
    // height as they were.
    width = roundHalfEven ((double) value[0]);
    height = roundHalfEven ((double) value[1]);
    return true;
}

bool readWindow (const juce::DynamicObject& document, GuiConfig& config, juce::String& error,
                 juce::StringArray& warnings)
{
    juce::DynamicObject* window = nullptr;

    if (! readObject (document, "window", window, error, {}))
        return false;

    // No window object means the built-in sizes stay.
    if (window == nullptr)
        return true;

    // Unknown window keys produce warnings only; reading goes on.
    warnUnknown (*window, "window", { "design", "min", "max" }, warnings);

    // The chain stops at the first pair that fails, leaving that pair's message in error and
    // skipping the pairs after it.
    return readWindowPair (*window, "design", config.designWidth, config.designHeight, error)
        && readWindowPair (*window, "min", config.minWidth, config.minHeight, error)
        && readWindowPair (*window, "max", config.maxWidth, config.maxHeight, error);
}

bool readThemeObject (const juce::DynamicObject& document, GuiConfig& config, juce::String& error,
                      juce::StringArray& warnings)
{
    juce::DynamicObject* theme = nullptr;

    if (! readObject (document, "theme", theme, error, {}))
        return false;

    // A missing theme succeeds and keeps the built-in theme.
    return theme == nullptr || readTheme (*theme, config, error, warnings);
}

/** The editor relies on min <= design <= max with a usable smallest size. */
void putWindowSizesInOrder (GuiConfig& config)
{
    // Minimums are raised to at least 100 and maximums to at least the minimum, then the design
    // size is clamped between them. For example, min 900, max 600 and design 1180 become max 900
    // and design 900.
    config.minWidth = juce::jmax (config.minWidth, 100);
    config.minHeight = juce::jmax (config.minHeight, 100);
    config.maxWidth = juce::jmax (config.maxWidth, config.minWidth);
    config.maxHeight = juce::jmax (config.maxHeight, config.minHeight);
    config.designWidth = juce::jlimit (config.minWidth, config.maxWidth, config.designWidth);
    config.designHeight = juce::jlimit (config.minHeight, config.maxHeight, config.designHeight);
}
} // namespace

GuiConfigLoadResult GuiConfig::loadFromJson (const juce::String& jsonText)
{
    GuiConfigLoadResult result;
    auto& config = result.config;

    // The framework's parser overflows its stack or its integers on some texts; those are
    // refused before it sees them.
    if (const auto fault = findJsonTextFault (jsonText); fault.isNotEmpty())
    {
        result.error = fault;
        return result;
    }

    juce::var parsed;
    const auto parseResult = juce::JSON::parse (jsonText, parsed);

    if (parseResult.failed())
    {
        result.error = parseResult.getErrorMessage();
        return result;
    }

    // A document that parses but is not an object, such as an array or a number, is refused here.
    auto* document = asObject (parsed);

    if (document == nullptr)
    {
        result.error = "top level must be an object";
        return result;
    }

    // Unknown top-level keys only add warnings.
    warnUnknown (*document, "root", { "window", "theme", "ui" }, result.warnings);

    // The window is read before the theme, and a failure in either returns with its message
    // already in result.error.
    if (! readWindow (*document, config, result.error, result.warnings)
        || ! readThemeObject (*document, config, result.error, result.warnings))
        return result;

    // The layout is read only when "ui" is present; the string "ui" is passed as the path for
    // messages.
    if (hasProperty (*document, "ui")
        && ! parseLayoutNode (getProperty (*document, "ui"), config.root, config, result.error, result.warnings, "ui"))
        return result;

    // Sizes are put in order only after every section is read, so the final limits do not depend
    // on key order in the JSON.
    putWindowSizesInOrder (config);
    result.ok = true;
    return result;
}
} // namespace KelvarisLum
