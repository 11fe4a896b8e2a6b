/*
 * Fits the standalone window to the displays when it opens. fitIntoDisplays collects the editor's
 * size and minimum, the size the window adds around the editor, the position the framework gave
 * the window, and the one stored in the settings. It passes all of them to placeWindow, resizes
 * the editor if the placement changed its size, and then sets the window's bounds.
 */
#include "WindowFit.h"

#include "DesktopAreas.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace KelvarisLum
{
namespace
{
/** The window's top-left as the framework stored it on the last close. */
std::optional<juce::Point<int>> storedPosition (const juce::PropertySet* settings)
{
    // The framework's own mark for a position never stored.
    constexpr int notStored = -100;

    // Without settings, or with either coordinate missing, there is no stored position and
    // placeWindow treats the window as never placed before.
    if (settings == nullptr)
        return {};

    const auto x = settings->getIntValue ("windowX", notStored);
    const auto y = settings->getIntValue ("windowY", notStored);

    if (x == notStored || y == notStored)
        return {};

    return juce::Point<int> (x, y);
}
} // namespace

void fitIntoDisplays (juce::StandaloneFilterWindow& window, const juce::PropertySet* settings)
{
    auto* processor = window.getAudioProcessor();
    auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;

    if (editor == nullptr)
        return;

    WindowPlacementRequest request;
    request.displays = findDisplayAreas();
    request.editorSize = { editor->getWidth(), editor->getHeight() };
    // The minimum starts at the current size, so an editor that cannot be resized is never shrunk.
    request.editorMinimum = request.editorSize;
    // Whatever the window adds around the editor: a 900×700 window around an 860×640 editor gives
    // a decoration of 40×60.
    request.decoration = { window.getWidth() - editor->getWidth(), window.getHeight() - editor->getHeight() };
    request.placedPosition = window.getPosition();
    request.restoredPosition = storedPosition (settings);

    // Only a resizable editor with a constrainer may shrink, and then no smaller than the
    // constrainer's minimum width and height.
    if (auto* constrainer = editor->getConstrainer(); constrainer != nullptr && editor->isResizable())
        request.editorMinimum = { constrainer->getMinimumWidth(), constrainer->getMinimumHeight() };

    const auto placement = placeWindow (request);

    // The window follows its editor's size; then it only moves.
    if (placement.editorSize != request.editorSize)
        editor->setSize (placement.editorSize.x, placement.editorSize.y);

    window.setBounds (placement.windowBounds);
}
} // namespace KelvarisLum
