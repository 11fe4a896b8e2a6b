#pragma once

namespace juce
{
class PropertySet;
class StandaloneFilterWindow;
} // namespace juce

namespace KelvarisLum
{
/** Fits the just-made window into the display it opens on (see placeWindow), shrinking its
    editor where the display is too small; the position stored in the settings is kept where it
    lies on a display. */
void fitIntoDisplays (juce::StandaloneFilterWindow& window, const juce::PropertySet* settings);
} // namespace KelvarisLum
