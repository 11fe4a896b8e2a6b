/*
 * Maps the layout tree's flex and grid words to framework enum values. Each public function hands
 * one word table and its default to lookUp, which normalises the word and scans the table in
 * order, and a miss yields the default. No table lists its own default word, so "row", "none",
 * "start" or "stretch" reach their value through the fallback, just as an unknown word does.
 */
#include "LayoutWords.h"

namespace GuiSystem
{
namespace LayoutWords
{
namespace
{
template <typename Value>
struct WordEntry
{
    const char* word;
    Value value;
};

// Linear scan where the first match wins; the array's size comes from the template parameter.
// Example: " Centre " becomes "centre", which justifyWords maps to center.
template <typename Value, size_t size>
Value lookUp (const WordEntry<Value> (&table)[size], const juce::String& word, Value fallback)
{
    const auto normalised = word.trim().toLowerCase();

    for (const auto& entry : table)
        if (normalised == entry.word)
            return entry.value;

    return fallback;
}

using Direction = juce::FlexBox::Direction;
using Wrap = juce::FlexBox::Wrap;
using Justify = juce::FlexBox::JustifyContent;
using Align = juce::FlexBox::AlignItems;
using JustifySelf = juce::GridItem::JustifySelf;
using AlignSelf = juce::GridItem::AlignSelf;

const WordEntry<Direction> directionWords[] {
    { "column", Direction::column },
    { "column-reverse", Direction::columnReverse },
    { "columnreverse", Direction::columnReverse },
    { "row-reverse", Direction::rowReverse },
    { "rowreverse", Direction::rowReverse }
};

const WordEntry<Wrap> wrapWords[] {
    { "wrap", Wrap::wrap },
    { "wrap-reverse", Wrap::wrapReverse },
    { "wrapreverse", Wrap::wrapReverse }
};

// There is no "start" entry, so "start" and "flex-start" both fall through to flexStart, and "end"
// here means flexEnd.
const WordEntry<Justify> justifyWords[] {
    { "end", Justify::flexEnd },
    { "flex-end", Justify::flexEnd },
    { "flexend", Justify::flexEnd },
    { "center", Justify::center },
    { "centre", Justify::center },
    { "space-between", Justify::spaceBetween },
    { "spacebetween", Justify::spaceBetween },
    { "space-around", Justify::spaceAround },
    { "spacearound", Justify::spaceAround }
};

const WordEntry<Align> alignWords[] {
    { "start", Align::flexStart },
    { "flex-start", Align::flexStart },
    { "flexstart", Align::flexStart },
    { "end", Align::flexEnd },
    { "flex-end", Align::flexEnd },
    { "flexend", Align::flexEnd },
    { "center", Align::center },
    { "centre", Align::center }
};

// One word table for both axes of a grid child: "left" and "right" only move it
// horizontally, "top" and "bottom" only vertically.
struct SelfAlignment
{
    JustifySelf justify;
    AlignSelf align;
};

// Example: "left" gives justify start but align stretch, so gridAlignSelf("left") keeps the child
// stretched vertically, while "start" and "end" set both axes at once.
const WordEntry<SelfAlignment> selfAlignmentWords[] {
    { "start", { JustifySelf::start, AlignSelf::start } },
    { "left", { JustifySelf::start, AlignSelf::stretch } },
    { "top", { JustifySelf::stretch, AlignSelf::start } },
    { "end", { JustifySelf::end, AlignSelf::end } },
    { "right", { JustifySelf::end, AlignSelf::stretch } },
    { "bottom", { JustifySelf::stretch, AlignSelf::end } },
    { "center", { JustifySelf::center, AlignSelf::center } },
    { "centre", { JustifySelf::center, AlignSelf::center } }
};

const SelfAlignment stretchBoth { JustifySelf::stretch, AlignSelf::stretch };
} // namespace

juce::FlexBox::Direction flexDirection (const juce::String& word)
{
    return lookUp (directionWords, word, Direction::row);
}

juce::FlexBox::Wrap flexWrap (const juce::String& word)
{
    return lookUp (wrapWords, word, Wrap::noWrap);
}

juce::FlexBox::JustifyContent flexJustifyContent (const juce::String& word)
{
    return lookUp (justifyWords, word, Justify::flexStart);
}

juce::FlexBox::AlignItems flexAlignItems (const juce::String& word)
{
    return lookUp (alignWords, word, Align::stretch);
}

juce::GridItem::JustifySelf gridJustifySelf (const juce::String& word)
{
    // Both accessors share one lookup and each takes one half of the pair; the stretchBoth
    // fallback makes an unknown word stretch on whichever axis is asked for.
    return lookUp (selfAlignmentWords, word, stretchBoth).justify;
}

juce::GridItem::AlignSelf gridAlignSelf (const juce::String& word)
{
    return lookUp (selfAlignmentWords, word, stretchBoth).align;
}
} // namespace LayoutWords
} // namespace GuiSystem
