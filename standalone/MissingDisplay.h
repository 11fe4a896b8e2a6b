#pragma once

#include <juce_core/juce_core.h>

namespace KelvarisLum
{
/** True when the framework found a display to open the window on. */
bool displayAvailable();

/** The one line a start without a display writes: what is missing and how to get it. */
juce::String describeMissingDisplay();
} // namespace KelvarisLum
