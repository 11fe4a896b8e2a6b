#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "../gui/GuiConfig.h"
#include "../processor/PluginProcessor.h"

/** The plug-in window: spectrum view, buttons, knobs, combo boxes and status line, styled and
    laid out from the GUI description and bound to the processor's parameters.

    Construction, bindings and styling live in PluginEditor.cpp, layout, painting and the timer
    in EditorLayout.cpp, the button actions and the status line in EditorActions.cpp.
*/
class KelvarisLumAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public juce::Timer
{
public:
    explicit KelvarisLumAudioProcessorEditor (KelvarisLumAudioProcessor& owner);
    ~KelvarisLumAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getControlParameterIndex (juce::Component& component) override;

    /** The editor's own check for the standalone smoke test: true when it passed, otherwise false
        with the first failure's message in error. */
    bool runSmokeTest (juce::String& error);

    // The editor's own components, each in a file of its own.
    class SpectrumComponent;
    class LabeledKnob;
    class LumLookAndFeel;

    static constexpr int numKnobs = 8;

private:
    void timerCallback() override;

    // One tick of the timer at the given value of the millisecond counter.
    void handleTick (juce::uint32 nowMs);

    // A host may hide the editor and keep it. While it cannot be seen the analysers stop and the
    // timer sleeps, only looking now and then whether the editor is back; being painted wakes it
    // at once. The first tick on screen starts the analysers again, polls the match, refreshes
    // the status line and draws the current state. followScreenVisibility tells whether the
    // editor is on screen and switches the analysers to follow.
    bool followScreenVisibility (juce::uint32 nowMs, bool somethingToDraw);
    bool isOnScreenAt (juce::uint32 nowMs, bool somethingToDraw);
    void wakeIfAsleep();
    void drawWhatChanged();

    void applyGuiConfig();
    void applyButtonConfig (juce::TextButton& button, const char* id, bool clickingToggles);
    void applyLabelConfig (juce::Label& label, const char* id, const KelvarisLum::GuiConfig::FontSpec& font);
    void configureCombo (juce::ComboBox& box, const juce::StringArray& items);
    void applyEditorLayout();

    void learnNodes();
    void clearAllNodes();
    void centerNodes();
    void startOutputMatch();

    void updateMatchState();
    void updateStatusText();
    void updateStatusTextAt (juce::uint32 nowMs);
    void showTemporaryStatus (const juce::String& text, juce::uint32 durationMs, juce::uint32 nowMs);

    KelvarisLumAudioProcessor& processorRef;
    KelvarisLum::GuiConfig guiConfig;
    std::unique_ptr<LumLookAndFeel> lookAndFeel;
    std::unique_ptr<SpectrumComponent> spectrumView;

    juce::TextButton bypassButton { "Bypass" };
    juce::TextButton holdButton { "Hold" };
    juce::TextButton learnButton { "Learn" };
    juce::TextButton clearButton { "Clear" };
    juce::TextButton notesButton { "Notes" };
    juce::TextButton harmonicsButton { "Harm" };
    juce::TextButton midiButton { "MIDI" };
    juce::TextButton centerButton { "Center" };
    juce::TextButton matchButton { "Match" };

    // In the order freqOffset, gain, mix, freqSpread, stereoSpread, steepness, resonance, noise.
    std::array<std::unique_ptr<LabeledKnob>, numKnobs> knobs;

    juce::Label titleLabel, statusLabel, rootLabel, modeLabel, centerTargetLabel;
    juce::ComboBox rootCombo, modeCombo, noteGridFilterCombo, centerTargetCombo;

    juce::Rectangle<int> topPanelBounds, rightPanelBounds, statusPanelBounds;

    // Declared after every control so that they let go of their controls first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;

    std::uint64_t lastSpectrumVersion = 0;
    // A value of the millisecond counter, kept in 32-bit range.
    std::int64_t statusOverrideUntilMs = 0;
    juce::String statusOverrideText;
    // The node the status line shows (-1 with the hint), so that a tick formats its text only
    // when the selection or its values changed; -2 when the line shows something else.
    int statusNodeIndex = -2;
    Node statusNode = kClearedNode;
    bool layoutPending = false;
    juce::uint32 lastResizeMs = 0;
    // A layout pass happened while the editor was not on screen: the whole editor is drawn again.
    bool editorRepaintPending = false;
    // The editor came back on screen: the spectrum view is drawn even without a new frame.
    bool spectrumRepaintPending = false;
    // The last tick found the editor hidden: the analysers are off and the timer sleeps.
    bool hiddenFromScreen = false;
    // When the window server was last asked whether the editor is on screen.
    juce::uint32 lastScreenCheckMs = 0;

    friend struct KelvarisLumEditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvarisLumAudioProcessorEditor)
};
