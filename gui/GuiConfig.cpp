/*
 * Looks up theme colours and component display entries in the GUI description, falling back to
 * fixed values, and lists the component ids that layout nodes may place.
 */
#include "GuiConfig.h"

namespace KelvarisLum
{
juce::Font GuiConfig::FontSpec::toFontOptions() const
{
    return juce::Font (size, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Colour GuiConfig::colour (const juce::String& name) const
{
    const auto found = colours.find (name.toStdString());
    return found != colours.end() ? found->second : juce::Colour (245, 247, 251);
}

const GuiConfig::Component& GuiConfig::component (const char* id) const
{
    // A function-local static, so the reference handed out for a missing id stays valid after the
    // call returns.
    static const Component emptyEntry;

    // A null id would be undefined behaviour for std::string; it names no entry.
    if (id == nullptr)
        return emptyEntry;

    const auto found = components.find (std::string (id));
    return found != components.end() ? found->second : emptyEntry;
}

const std::set<std::string>& knownComponentIds()
{
    // Built once on first use; every later call returns the same set.
    static const std::set<std::string> ids {
        "title", "bypass", "hold", "learn", "clear", "notes", "harmonics", "midi", "center",
        "root", "mode", "centerTarget", "rootCombo", "modeCombo", "noteGridFilterCombo", "centerTargetCombo",
        "freqOffset", "gain", "mix", "match", "freqSpread", "stereoSpread", "steepness", "resonance", "noise",
        "spectrum", "status"
    };

    return ids;
}
} // namespace KelvarisLum
