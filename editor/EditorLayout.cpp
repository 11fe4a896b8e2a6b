#include "PluginEditor.h"

#include "LabeledKnob.h"
#include "ScreenVisibility.h"
#include "SpectrumComponent.h"

namespace
{
// Resizing must have been quiet this long before the children are laid out again.
constexpr juce::uint32 layoutSettleMs = 150;
} // namespace

void KelvarisLumAudioProcessorEditor::resized()
{
    // Laying out on every step of a window drag is too slow; the timer lays out once it settles.
    layoutPending = true;
    lastResizeMs = juce::Time::getMillisecondCounter();
}

void KelvarisLumAudioProcessorEditor::timerCallback()
{
    handleTick (juce::Time::getMillisecondCounter());
}

void KelvarisLumAudioProcessorEditor::handleTick (juce::uint32 nowMs)
{
    if (layoutPending)
    {
        // Unsigned difference: stays right when the counter wraps.
        if ((juce::uint32) (nowMs - lastResizeMs) < layoutSettleMs)
            return;

        layoutPending = false;
        applyEditorLayout();
        editorRepaintPending = ! KelvarisLum::isOnScreen (*this);

        if (! editorRepaintPending)
            repaint();

        return;
    }

    updateMatchState();
    drawWhatChangedIfOnScreen();
    updateStatusText();
}

void KelvarisLumAudioProcessorEditor::drawWhatChangedIfOnScreen()
{
    const auto version = processorRef.getSpectrumVersion();

    // Asking the window server costs a round trip: only when there is something to draw.
    if ((version == lastSpectrumVersion && ! editorRepaintPending) || ! KelvarisLum::isOnScreen (*this))
        return;

    // The whole editor holds the spectrum view too.
    if (editorRepaintPending)
        repaint();
    else
        spectrumView->repaintWhatChanged();

    editorRepaintPending = false;
    lastSpectrumVersion = version;
}

void KelvarisLumAudioProcessorEditor::applyEditorLayout()
{
    topPanelBounds = {};
    rightPanelBounds = {};
    statusPanelBounds = {};

    const GuiSystem::ComponentMap components {
        { "title", &titleLabel },
        { "bypass", &bypassButton },
        { "hold", &holdButton },
        { "learn", &learnButton },
        { "clear", &clearButton },
        { "notes", &notesButton },
        { "harmonics", &harmonicsButton },
        { "midi", &midiButton },
        { "center", &centerButton },
        { "match", &matchButton },
        { "root", &rootLabel },
        { "mode", &modeLabel },
        { "centerTarget", &centerTargetLabel },
        { "rootCombo", &rootCombo },
        { "modeCombo", &modeCombo },
        { "noteGridFilterCombo", &noteGridFilterCombo },
        { "centerTargetCombo", &centerTargetCombo },
        { "freqOffset", knobs[0].get() },
        { "gain", knobs[1].get() },
        { "mix", knobs[2].get() },
        { "freqSpread", knobs[3].get() },
        { "stereoSpread", knobs[4].get() },
        { "steepness", knobs[5].get() },
        { "resonance", knobs[6].get() },
        { "noise", knobs[7].get() },
        { "spectrum", spectrumView.get() },
        { "status", &statusLabel },
    };

    const auto result = GuiSystem::applyLayout (guiConfig.root, getLocalBounds(), components);

    const std::pair<const char*, juce::Rectangle<int>*> panels[] = {
        { "topPanel", &topPanelBounds }, { "rightPanel", &rightPanelBounds }, { "statusPanel", &statusPanelBounds }
    };

    for (const auto& [id, bounds] : panels)
    {
        const auto found = result.nodeBounds.find (id);

        if (found != result.nodeBounds.end())
            *bounds = found->second;
    }

    // A child the layout does not place must not keep showing at its old position.
    for (const auto& [id, component] : components)
        if (result.placedComponents.count (id) == 0 && component != nullptr)
            component->setBounds (0, 0, 0, 0);
}

void KelvarisLumAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (guiConfig.colour ("background"));

    const auto& style = guiConfig.panelStyle;

    const auto drawPanel = [&] (juce::Rectangle<int> r, const juce::String& title, const juce::String& hint)
    {
        if (r.getWidth() <= 0 || r.getHeight() <= 0)
            return;

        g.setColour (guiConfig.colour ("border"));
        const auto outline = r.toFloat().reduced (0.5f).toNearestInt();
        g.drawRect (outline, juce::jmax (1, juce::roundToInt (style.borderWidth)));

        if (title.isEmpty())
            return;

        const auto x = r.getX() + style.headerPaddingX;
        const auto y = r.getY() + style.headerPaddingY;
        const auto width = juce::jmax (0, r.getWidth() - 2 * style.headerPaddingX);
        const auto headerHeight = juce::jmin (style.headerHeight, juce::jmax (0, r.getHeight() - 2 * style.headerPaddingY));
        const auto titleHeight = juce::jmin (style.titleHeight, headerHeight);

        g.setColour (guiConfig.colour ("stroke"));
        g.setFont (guiConfig.panelTitleFont.toFontOptions());
        g.drawText (title, x, y, width, titleHeight, juce::Justification::centredLeft, false);

        if (hint.isEmpty())
            return;

        g.setColour (guiConfig.colour ("muted"));
        g.setFont (guiConfig.panelHintFont.toFontOptions());
        g.drawText (hint, x, y + titleHeight, width, headerHeight - titleHeight, juce::Justification::centredLeft, false);
    };

    drawPanel (topPanelBounds, {}, {});
    drawPanel (rightPanelBounds, guiConfig.component ("rightPanel").label, guiConfig.component ("rightPanelHint").label);
    drawPanel (statusPanelBounds, {}, {});
}
