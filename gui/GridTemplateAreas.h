#pragma once

#include <juce_core/juce_core.h>

namespace GuiSystem
{
/** True when the grid template names `areaName` as one whole rectangle of cells.

    The framework's grid looks an item's area name up in its template without checking it:
    a name the template lacks throws out of the layout, an area name with no template at
    all moves every item by a column, and an area whose cells do not form a rectangle
    makes it read past its track list. Only names this accepts are handed to the grid;
    any other child is placed automatically. Cells are read as the grid reads them: each
    row text split at blanks, "." an unnamed cell. */
bool templateHoldsArea (const juce::StringArray& templateAreas, const juce::String& areaName);
} // namespace GuiSystem
