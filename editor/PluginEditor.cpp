/*
 * Builds the editor from the GUI description compiled into the plug-in, creates its controls,
 * binds them to the processor's parameters and pushes the description's labels, colours, fonts and
 * visibility onto them. The knob slot arrays below are parallel: slot i takes its look from
 * knobIds[i], its parameter from knobParameterIds[i] and its unit from knobValueSuffixes[i].
 * guiConfig is built before the look-and-feel and the spectrum view, which both keep a reference
 * to it. applyGuiConfig restyles every control and then lays the editor out.
 * getControlParameterIndex maps a control back to the host's parameter index.
 */
#include "PluginEditor.h"

#include "LabeledKnob.h"
#include "LumLookAndFeel.h"
#include "SpectrumComponent.h"

#include "resources/KelvarisLumGuiData.h"

namespace
{
// Reads the embedded JSON with its explicit byte size, so the text needs no terminating zero.
KelvarisLum::GuiConfig loadEmbeddedGuiConfig()
{
    const auto text = juce::String::fromUTF8 (KelvarisLumGuiData::kelvarislum_gui_json,
                                              KelvarisLumGuiData::kelvarislum_gui_jsonSize);
    auto result = KelvarisLum::GuiConfig::loadFromJson (text);

    // A description that does not load is replaced in full; the user simply sees the default look.
    if (! result.ok)
        result.config = KelvarisLum::GuiConfig::createDefault();

    // The config is moved out of the result rather than returned with it.
    return std::move (result.config);
}

// Component ids of the knobs, in the order of the editor's knob slots.
constexpr const char* knobIds[] = { "freqOffset", "gain", "mix", "freqSpread",
                                    "stereoSpread", "steepness", "resonance", "noise" };

// Same slot order as knobIds; the SliderAttachment loop binds slot i to entry i.
constexpr const char* knobParameterIds[] = { "freqOffsetSemitones", "globalGainDb", "mix", "freqSpread",
                                             "stereoSpreadCents", "steepness", "resonance", "noise" };

// Appended to each knob's shown value; an empty entry means the value has no unit.
constexpr const char* knobValueSuffixes[] = { " st", " dB", " %", "", " ct", "", "", "" };
} // namespace

// The knobs are created before setSize, and the attachments after every control has been added.
KelvarisLumAudioProcessorEditor::KelvarisLumAudioProcessorEditor (KelvarisLumAudioProcessor& owner)
    : AudioProcessorEditor (owner),
      processorRef (owner),
      guiConfig (loadEmbeddedGuiConfig()),
      lookAndFeel (std::make_unique<LumLookAndFeel> (guiConfig)),
      spectrumView (std::make_unique<SpectrumComponent> (processorRef, guiConfig))
{
    // Children that have no look-and-feel of their own inherit this one through the editor.
    setLookAndFeel (lookAndFeel.get());
    // The processor produces analysis data only while an editor exists; the destructor switches it
    // off again.
    processorRef.analysisEnabled.store (true);

    // Each knob gets the label and accent name of its component entry in the description.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& entry = guiConfig.component (knobIds[i]);
        knobs[i] = std::make_unique<LabeledKnob> (entry.label, entry.accent, guiConfig);
    }

    setResizable (true, true);
    // The limits come from the description; applyGuiConfig sets them again.
    setResizeLimits (guiConfig.minWidth, guiConfig.minHeight, guiConfig.maxWidth, guiConfig.maxHeight);
    setSize (guiConfig.designWidth, guiConfig.designHeight);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (*spectrumView);
    addAndMakeVisible (statusLabel);

    for (auto* button : { &bypassButton, &holdButton, &learnButton, &clearButton, &notesButton,
                          &harmonicsButton, &midiButton, &centerButton, &matchButton })
        addAndMakeVisible (*button);

    for (auto& knob : knobs)
        addAndMakeVisible (*knob);

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->valueSuffix = knobValueSuffixes[i];

    // Items get ids from 1 upward, and ComboBoxAttachment maps choice index 0 to the first item,
    // so each list must follow the order of its parameter's choices.
    configureCombo (rootCombo, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" });
    configureCombo (modeCombo, { "Chromatic", "Major", "Minor", "Pentatonic", "Whole Tone" });
    configureCombo (noteGridFilterCombo, { "Full Scale", "Roots", "Root + 5th", "Root + 4th + 5th",
                                           "Triad", "Seventh", "Guide Tones" });
    configureCombo (centerTargetCombo, { "C3", "C4" });

    for (auto* component : std::initializer_list<juce::Component*> { &rootLabel, &modeLabel, &centerTargetLabel,
                                                                     &rootCombo, &modeCombo, &noteGridFilterCombo,
                                                                     &centerTargetCombo })
        addAndMakeVisible (*component);

    auto& tree = processorRef.parameters;

    const std::pair<juce::Button*, const char*> boundButtons[] = {
        { &bypassButton, "bypass" },   { &holdButton, "holdSpectrum" },     { &notesButton, "noteSnap" },
        { &harmonicsButton, "harmonicSnap" }, { &midiButton, "midiFollow" }
    };

    // Each attachment keeps its control and parameter in step in both directions.
    for (const auto& [button, parameterId] : boundButtons)
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, parameterId, *button));

    for (size_t i = 0; i < knobs.size(); ++i)
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, knobParameterIds[i], *knobs[i]));

    const std::pair<juce::ComboBox*, const char*> boundCombos[] = {
        { &rootCombo, "rootNote" }, { &modeCombo, "mode" },
        { &noteGridFilterCombo, "noteGridFilter" }, { &centerTargetCombo, "centerTarget" }
    };

    for (const auto& [box, parameterId] : boundCombos)
        comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (tree, parameterId, *box));

    // The attachments run before these callbacks, so the view reads the new parameter values.
    rootCombo.onChange = [this] { spectrumView->repaint(); };
    modeCombo.onChange = [this] { spectrumView->repaint(); };
    noteGridFilterCombo.onChange = [this] { spectrumView->repaint(); };
    notesButton.onClick = [this] { spectrumView->repaint(); };
    harmonicsButton.onClick = [this] { spectrumView->repaint(); };
    // These action buttons do not toggle (applyButtonConfig passes false for them) and only call
    // editor methods.
    learnButton.onClick = [this] { learnNodes(); };
    clearButton.onClick = [this] { clearAllNodes(); };
    centerButton.onClick = [this] { centerNodes(); };
    matchButton.onClick = [this] { startOutputMatch(); };

    // Replaces the constructor-time button texts with the description's labels, and fills the
    // status line before the first tick.
    applyGuiConfig();
    updateStatusText();

    // The timer drives spectrum redraws and status updates at 45 ticks a second.
    startTimerHz (45);
}

KelvarisLumAudioProcessorEditor::~KelvarisLumAudioProcessorEditor()
{
    // Stopped first, so no tick runs while the editor is being torn down.
    stopTimer();
    processorRef.analysisEnabled.store (false);
    // Detached here, before the lookAndFeel member is destroyed after this body.
    setLookAndFeel (nullptr);
}

void KelvarisLumAudioProcessorEditor::applyGuiConfig()
{
    setResizeLimits (guiConfig.minWidth, guiConfig.minHeight, guiConfig.maxWidth, guiConfig.maxHeight);
    // The theme colours are written first, so the controls styled below pick them up.
    lookAndFeel->refreshColours();

    applyLabelConfig (titleLabel, "title", guiConfig.titleFont);
    applyLabelConfig (statusLabel, "status", guiConfig.statusFont);
    // Overrides any background a label style might give, so the status text sits on the panel.
    statusLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    statusLabel.setJustificationType (juce::Justification::centredLeft);

    // Toggles (true) are the buttons bound to switch parameters; the others are one-shot actions.
    applyButtonConfig (bypassButton, "bypass", true);
    applyButtonConfig (holdButton, "hold", true);
    applyButtonConfig (learnButton, "learn", false);
    applyButtonConfig (clearButton, "clear", false);
    applyButtonConfig (notesButton, "notes", true);
    applyButtonConfig (harmonicsButton, "harmonics", true);
    applyButtonConfig (midiButton, "midi", true);
    applyButtonConfig (centerButton, "center", false);
    applyButtonConfig (matchButton, "match", false);

    applyLabelConfig (rootLabel, "root", guiConfig.comboLabelFont);
    applyLabelConfig (modeLabel, "mode", guiConfig.comboLabelFont);
    applyLabelConfig (centerTargetLabel, "centerTarget", guiConfig.comboLabelFont);

    // The combo boxes take only their visibility from the description; their items are fixed in
    // the constructor.
    rootCombo.setVisible (guiConfig.component ("rootCombo").visible);
    modeCombo.setVisible (guiConfig.component ("modeCombo").visible);
    noteGridFilterCombo.setVisible (guiConfig.component ("noteGridFilterCombo").visible);
    centerTargetCombo.setVisible (guiConfig.component ("centerTargetCombo").visible);

    const auto applyKnobConfig = [this] (LabeledKnob& knob, const char* id)
    {
        const auto& entry = guiConfig.component (id);
        knob.labelText = entry.label;
        knob.repaint();
        knob.accentColourName = entry.accent;
        knob.repaint();
        knob.setVisible (entry.visible);
    };

    for (size_t i = 0; i < knobs.size(); ++i)
        applyKnobConfig (*knobs[i], knobIds[i]);

    // Layout and a full repaint follow only once every control has its new text, font and
    // visibility.
    spectrumView->setVisible (guiConfig.component ("spectrum").visible);

    applyEditorLayout();
    repaint();
}

void KelvarisLumAudioProcessorEditor::applyButtonConfig (juce::TextButton& button, const char* id, bool clickingToggles)
{
    const auto& entry = guiConfig.component (id);
    button.setButtonText (entry.label);
    button.setVisible (entry.visible);

    // On and off share one accent; the on/off difference comes from the text colours below and
    // from the look-and-feel.
    const auto accent = guiConfig.colour (entry.accent);
    button.setColour (juce::TextButton::buttonColourId, accent);
    button.setColour (juce::TextButton::buttonOnColourId, accent);
    button.setColour (juce::TextButton::textColourOffId, guiConfig.colour ("muted"));
    button.setColour (juce::TextButton::textColourOnId, guiConfig.colour ("stroke"));

    button.setClickingTogglesState (clickingToggles);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KelvarisLumAudioProcessorEditor::applyLabelConfig (juce::Label& label, const char* id,
                                                        const KelvarisLum::GuiConfig::FontSpec& font)
{
    const auto& entry = guiConfig.component (id);
    // dontSendNotification: restyling fires no label listeners.
    label.setText (entry.label, juce::dontSendNotification);
    label.setVisible (entry.visible);
    label.setColour (juce::Label::textColourId, guiConfig.colour ("stroke"));
    label.setFont (font.toFontOptions());
    label.setJustificationType (entry.justification);
}

void KelvarisLumAudioProcessorEditor::configureCombo (juce::ComboBox& box, const juce::StringArray& items)
{
    // Cleared first, so a repeated call replaces the items instead of appending them; ids start at
    // 1 because 0 means no selection in a ComboBox.
    box.clear();
    box.addItemList (items, 1);
}

// Lets the host map a control under the mouse to a parameter. Learn, clear, center, match, the
// labels and the spectrum view are not listed and give -1.
int KelvarisLumAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const std::pair<const juce::Component*, const char*> boundControls[] = {
        { &bypassButton, "bypass" },
        { &holdButton, "holdSpectrum" },
        { &notesButton, "noteSnap" },
        { &harmonicsButton, "harmonicSnap" },
        { &midiButton, "midiFollow" },
        { &rootCombo, "rootNote" },
        { &modeCombo, "mode" },
        { &centerTargetCombo, "centerTarget" },
        { knobs[0].get(), "freqOffsetSemitones" },
        { knobs[1].get(), "globalGainDb" },
        { knobs[3].get(), "freqSpread" },
        { knobs[4].get(), "stereoSpreadCents" },
        { knobs[5].get(), "steepness" },
        { knobs[6].get(), "resonance" },
        { knobs[7].get(), "noise" },
        { &noteGridFilterCombo, "noteGridFilter" },
        { knobs[2].get(), "mix" },
    };

    for (const auto& [control, parameterId] : boundControls)
    {
        if (control != &component)
            continue;

        // A parameter id missing from the tree also gives -1.
        if (auto* parameter = processorRef.parameters.getParameter (parameterId))
            return parameter->getParameterIndex();

        return -1;
    }

    return -1;
}
