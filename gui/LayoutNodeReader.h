#pragma once

#include "GuiConfig.h"

namespace KelvarisLum::detail
{
/** Reads one layout node (and its subtree) over `node`, updating the display entries of the
    components it names. False after setting the error; what was read before stays. */
bool parseLayoutNode (const juce::var& value,
                      GuiSystem::LayoutNode& node,
                      GuiConfig& config,
                      juce::String& error,
                      juce::StringArray& warnings,
                      const juce::String& path);
} // namespace KelvarisLum::detail
