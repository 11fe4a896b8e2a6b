#pragma once

#include "editor/LabeledKnob.h"
#include "editor/LumLookAndFeel.h"
#include "editor/PluginEditor.h"
#include "editor/SpectrumComponent.h"

#include <map>
#include <string>

/** The tests' window onto the editor's children and its timer, with the clock in the test's hand. */
struct KelvarisLumEditorTestAccess
{
    using Editor = KelvarisLumAudioProcessorEditor;

    explicit KelvarisLumEditorTestAccess (Editor& e) : editor (e) {}

    /** The child of a component id, as the layout places it. */
    juce::Component* child (const std::string& id) const
    {
        const std::map<std::string, juce::Component*> children {
            { "title", &editor.titleLabel },
            { "bypass", &editor.bypassButton },
            { "hold", &editor.holdButton },
            { "learn", &editor.learnButton },
            { "clear", &editor.clearButton },
            { "notes", &editor.notesButton },
            { "harmonics", &editor.harmonicsButton },
            { "midi", &editor.midiButton },
            { "center", &editor.centerButton },
            { "match", &editor.matchButton },
            { "root", &editor.rootLabel },
            { "mode", &editor.modeLabel },
            { "centerTarget", &editor.centerTargetLabel },
            { "rootCombo", &editor.rootCombo },
            { "modeCombo", &editor.modeCombo },
            { "noteGridFilterCombo", &editor.noteGridFilterCombo },
            { "centerTargetCombo", &editor.centerTargetCombo },
            { "freqOffset", editor.knobs[0].get() },
            { "gain", editor.knobs[1].get() },
            { "mix", editor.knobs[2].get() },
            { "freqSpread", editor.knobs[3].get() },
            { "stereoSpread", editor.knobs[4].get() },
            { "steepness", editor.knobs[5].get() },
            { "resonance", editor.knobs[6].get() },
            { "noise", editor.knobs[7].get() },
            { "spectrum", editor.spectrumView.get() },
            { "status", &editor.statusLabel },
        };

        const auto found = children.find (id);
        return found != children.end() ? found->second : nullptr;
    }

    juce::TextButton& button (const std::string& id) const { return dynamic_cast<juce::TextButton&> (*child (id)); }
    juce::Label& label (const std::string& id) const { return dynamic_cast<juce::Label&> (*child (id)); }
    juce::ComboBox& combo (const std::string& id) const { return dynamic_cast<juce::ComboBox&> (*child (id)); }
    Editor::LabeledKnob& knob (const std::string& id) const { return dynamic_cast<Editor::LabeledKnob&> (*child (id)); }

    juce::String statusText() const { return editor.statusLabel.getText(); }

    KelvarisLum::GuiConfig& guiConfig() const { return editor.guiConfig; }
    juce::LookAndFeel* ownLookAndFeel() const { return editor.lookAndFeel.get(); }

    juce::Rectangle<int> topPanel() const { return editor.topPanelBounds; }
    juce::Rectangle<int> rightPanel() const { return editor.rightPanelBounds; }
    juce::Rectangle<int> statusPanel() const { return editor.statusPanelBounds; }

    bool layoutPending() const { return editor.layoutPending; }
    juce::uint32 lastResize() const { return editor.lastResizeMs; }
    void setLastResize (juce::uint32 ms) { editor.lastResizeMs = ms; }
    void tick (juce::uint32 nowMs) { editor.handleTick (nowMs); }
    // The timer's own callback: a tick at the present time, and the timer set to its next period.
    void timerCallback() { editor.timerCallback(); }

    /** The next tick asks the window server whether the editor is on screen, however recently
        it last asked (by the millisecond counter, which the timer's own ticks read). */
    void makeScreenCheckDue() { editor.lastScreenCheckMs = juce::Time::getMillisecondCounter() - 60 * 1000; }
    void layOut() { editor.applyEditorLayout(); }

    void showTemporaryStatus (const juce::String& text, juce::uint32 durationMs, juce::uint32 nowMs)
    {
        editor.showTemporaryStatus (text, durationMs, nowMs);
    }

    void refreshStatusAt (juce::uint32 nowMs) { editor.updateStatusTextAt (nowMs); }
    void pollMatch() { editor.updateMatchState(); }

    Editor& editor;
};
