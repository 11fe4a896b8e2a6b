#include "PluginEditor.h"

#include "LabeledKnob.h"
#include "ScreenVisibility.h"
#include "SpectrumComponent.h"

namespace
{
// Resizing must have been quiet this long before the children are laid out again.
constexpr juce::uint32 layoutSettleMs = 150;

// 45 ticks a second while the editor is on screen.
constexpr int tickMs = 1000 / 45;

// A hidden editor's timer looks this seldom whether it is back; being painted wakes it at once.
constexpr int hiddenCheckMs = 500;

// On screen with nothing new to draw, the window server is still asked this often, so that a
// host hiding the editor is noticed even while no audio moves the analysers.
constexpr juce::uint32 screenCheckMs = 250;

// With new frames to draw it is asked this often: a round trip at every tick cost a tenth of
// the message thread, more than the few frames drawn before a hide is noticed.
constexpr juce::uint32 drawingScreenCheckMs = 100;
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

    const auto interval = hiddenFromScreen ? hiddenCheckMs : tickMs;

    if (getTimerInterval() != interval)
        startTimer (interval);
}

void KelvarisLumAudioProcessorEditor::wakeIfAsleep()
{
    // Only the timer's own ticks put it to sleep; a stopped timer stays stopped.
    if (hiddenFromScreen && isTimerRunning() && getTimerInterval() != tickMs)
        startTimer (tickMs);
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
        editorRepaintPending = ! followScreenVisibility (nowMs, true);

        if (! editorRepaintPending)
        {
            // The whole editor holds the spectrum view too.
            repaint();
            spectrumRepaintPending = false;
        }

        return;
    }

    const auto somethingToDraw = processorRef.getSpectrumVersion() != lastSpectrumVersion || editorRepaintPending;

    if (! followScreenVisibility (nowMs, somethingToDraw))
        return;

    updateMatchState();
    drawWhatChanged();
    updateStatusText();
}

bool KelvarisLumAudioProcessorEditor::followScreenVisibility (juce::uint32 nowMs, bool somethingToDraw)
{
    const auto onScreen = isOnScreenAt (nowMs, somethingToDraw);

    if (! onScreen)
    {
        // Once, when the editor goes: another editor on screen sets the flag again at its next tick.
        if (! hiddenFromScreen)
            processorRef.analysisEnabled.store (false);

        hiddenFromScreen = true;
        return false;
    }

    // At every tick: an editor of the same processor that went away may have cleared it.
    processorRef.analysisEnabled.store (true);

    if (hiddenFromScreen)
        spectrumRepaintPending = true;

    hiddenFromScreen = false;
    return true;
}

bool KelvarisLumAudioProcessorEditor::isOnScreenAt (juce::uint32 nowMs, bool somethingToDraw)
{
    if (! KelvarisLum::isShownInWindow (*this))
        return false;

    // Asking the window server costs a round trip: while the editor is shown, only now and then.
    const auto checkMs = somethingToDraw ? drawingScreenCheckMs : screenCheckMs;

    if (! hiddenFromScreen && (juce::uint32) (nowMs - lastScreenCheckMs) < checkMs)
        return true;

    lastScreenCheckMs = nowMs;
    return KelvarisLum::isOnScreen (*this);
}

void KelvarisLumAudioProcessorEditor::drawWhatChanged()
{
    const auto version = processorRef.getSpectrumVersion();

    // The whole editor holds the spectrum view too.
    if (editorRepaintPending)
        repaint();
    else if (version != lastSpectrumVersion || spectrumRepaintPending)
        spectrumView->repaintWhatChanged();

    editorRepaintPending = false;
    spectrumRepaintPending = false;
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
    // The window server asks for a window it shows again to be drawn: the editor may be back, so
    // the next tick comes now rather than at the hidden editor's slow check.
    wakeIfAsleep();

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
