#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace GuiSystem
{
/** The layout tree's alignment and direction words as framework values. Every word is
    trimmed and lower-cased first; an unknown word gives the default of its table. */
namespace LayoutWords
{
juce::FlexBox::Direction flexDirection (const juce::String& word);
juce::FlexBox::Wrap flexWrap (const juce::String& word);
juce::FlexBox::JustifyContent flexJustifyContent (const juce::String& word);
juce::FlexBox::AlignItems flexAlignItems (const juce::String& word);

/** The horizontal alignment of a grid child, from its `justifySelf` word. */
juce::GridItem::JustifySelf gridJustifySelf (const juce::String& word);

/** The vertical alignment of a grid child, from its `alignSelf` word. */
juce::GridItem::AlignSelf gridAlignSelf (const juce::String& word);
} // namespace LayoutWords
} // namespace GuiSystem
