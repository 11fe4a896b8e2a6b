#pragma once

#include "GuiConfig.h"

namespace KelvarisLum::detail
{
/** Reads the "theme" object (colours, fonts, styles) over the description. */
bool readTheme (const juce::DynamicObject& theme, GuiConfig& config,
                juce::String& error, juce::StringArray& warnings);

/** "RRGGBB" or "RRGGBBAA", either case, an optional leading '#', blanks around ignored. */
bool parseHexColour (const juce::String& text, juce::Colour& out);
} // namespace KelvarisLum::detail
