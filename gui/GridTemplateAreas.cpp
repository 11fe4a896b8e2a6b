#include "GridTemplateAreas.h"

#include <limits>

namespace GuiSystem
{
bool templateHoldsArea (const juce::StringArray& templateAreas, const juce::String& areaName)
{
    if (areaName.isEmpty() || areaName == ".")
        return false;

    auto cells = 0;
    auto top = std::numeric_limits<int>::max();
    auto left = std::numeric_limits<int>::max();
    auto bottom = -1;
    auto right = -1;

    for (int row = 0; row < templateAreas.size(); ++row)
    {
        const auto tokens = juce::StringArray::fromTokens (templateAreas[row], false);

        for (int column = 0; column < tokens.size(); ++column)
        {
            if (tokens[column] != areaName)
                continue;

            ++cells;
            top = juce::jmin (top, row);
            bottom = juce::jmax (bottom, row);
            left = juce::jmin (left, column);
            right = juce::jmax (right, column);
        }
    }

    // Every cell is counted once, so the count fills the bounding box only when the
    // area is a rectangle.
    return cells > 0 && (juce::int64) cells == (juce::int64) (bottom - top + 1) * (right - left + 1);
}
} // namespace GuiSystem
