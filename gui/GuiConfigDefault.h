#pragma once

#include "GuiConfig.h"

namespace KelvarisLum::detail
{
/** Adds a visible display entry without a pixel size; an id that already has an entry keeps
    its first one, so a repeated id in the built-in table cannot silently change a text. */
void addComponentEntry (std::map<std::string, GuiConfig::Component>& components,
                        const char* id,
                        const char* label,
                        const char* accent,
                        juce::Justification justification);
} // namespace KelvarisLum::detail
