#pragma once

#include "LayoutTypes.h"

/** Readers of the values of single layout-node keys: sizes, edges and alignment words. */
namespace KelvarisLum::detail
{
/** A size: a number (pixels), "auto", or a number with "px", "fr" or "%". */
bool parseSizeValue (const juce::var& value, GuiSystem::SizeValue& out,
                     juce::String& error, const juce::String& path);

/** Four sides: a number, [y, x], [top, right, bottom, left] or an object of x, y and sides. */
bool parseEdgeValue (const juce::var& value, GuiSystem::EdgeSize& out,
                     juce::String& error, const juce::String& path);

/** The justification an alignment word stands for; centred for any word it does not know. */
juce::Justification justificationFor (const juce::String& word);
} // namespace KelvarisLum::detail
