/*
 * Checks the editor as built: its size limits and timer, the order, visibility and texts of its
 * children, the behaviour and styling of its buttons, combo boxes, knobs and labels, and the
 * mapping of controls to parameter indices. Children are reached by string id through the
 * fixture's access object, and the table of ids below doubles as the expected child order. The
 * last test ties the processor's analysis flag to the editor's lifetime by destroying and
 * recreating the editor around fed audio.
 */
#include "EditorTestFixture.h"

#include <vector>

namespace
{
// One expected child: the id used to fetch it and the text it shows, or null where no text is
// compared.
struct ChildCase
{
    const char* id;
    const char* text; // button text, label text or knob caption
};

// In the order the editor adds its children, back to front.
const std::vector<ChildCase> childrenInOrder {
    { "title", "Kelvaris-LUM" },
    { "spectrum", nullptr },
    { "status", "No node selected  |  Left click: add/select  |  Drag: tune  |  Shift: gain  |  Alt: freq  |  Right click: remove" },
    { "bypass", "Bypass" },
    { "hold", "Hold" },
    { "learn", "Learn" },
    { "clear", "Clear" },
    { "notes", "Notes" },
    { "harmonics", "Harm" },
    { "midi", "MIDI" },
    { "center", "Center" },
    { "match", "Match" },
    { "freqOffset", "Freq" },
    { "gain", "Output" },
    { "mix", "Mix" },
    { "freqSpread", "Spread" },
    { "stereoSpread", "Stereo" },
    { "steepness", "Steep" },
    { "resonance", "Res" },
    { "noise", "Noise" },
    { "root", "Root" },
    { "mode", "Mode" },
    { "centerTarget", "Center" },
    { "rootCombo", nullptr },
    { "modeCombo", nullptr },
    { "noteGridFilterCombo", nullptr },
    { "centerTargetCombo", nullptr },
};

// Tries button, label and the editor's knob type in turn and returns the first match's text; any
// other component yields an empty string.
juce::String shownText (juce::Component& component)
{
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        return button->getButtonText();

    if (auto* label = dynamic_cast<juce::Label*> (&component))
        return label->getText();

    // A knob's caption is read from its labelText member.
    if (auto* knob = dynamic_cast<KelvarisLumAudioProcessorEditor::LabeledKnob*> (&component))
        return knob->labelText;

    return {};
}
} // namespace

TEST_F (EditorWindowTest, OpensAtTheDesignSizeWithTheDescriptionsLimits)
{
    // 1180 by 740 is the opening size; the constrainer below bounds later resizes.
    EXPECT_EQ (editor->getWidth(), 1180);
    EXPECT_EQ (editor->getHeight(), 740);
    EXPECT_TRUE (editor->isResizable());
    // 45 ticks a second (the fixture stops the timer of its own editor: a new one here).
    {
        // A second editor on the same processor, destroyed at the end of this scope before the
        // checks on the fixture's editor go on.
        const KelvarisLumAudioProcessorEditor opened (*processor);
        EXPECT_TRUE (opened.isTimerRunning());
        // 1000 / 22 is about 45.5 ticks a second.
        EXPECT_EQ (opened.getTimerInterval(), 22);
    }

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 900);
    EXPECT_EQ (constrainer->getMinimumHeight(), 560);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2200);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1380);

    // A host or the corner resizer asking for less gets the minimum.
    editor->setBoundsConstrained ({ 0, 0, 400, 300 });
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 560);
}

TEST_F (EditorWindowTest, ChildrenComeInTheirOrderWithTheDescriptionsTexts)
{
    // The count is checked first so the indexed lookups below stay inside the child list.
    ASSERT_GE (editor->getNumChildComponents(), (int) childrenInOrder.size());

    for (size_t i = 0; i < childrenInOrder.size(); ++i)
    {
        const auto& expected = childrenInOrder[i];
        SCOPED_TRACE (expected.id);

        auto* component = editor->getChildComponent ((int) i);
        // Child i must be the very object found under the id, so the order must match the table
        // exactly.
        EXPECT_EQ (component, access->child (expected.id));
        EXPECT_TRUE (component->isVisible());

        // Children without a text entry, the spectrum and the combo boxes, are checked for
        // position and visibility alone.
        if (expected.text != nullptr)
        {
            EXPECT_EQ (shownText (*component), juce::String (expected.text));
        }
    }

    // The framework's corner resizer is the only other child, kept on top.
    ASSERT_EQ (editor->getNumChildComponents(), (int) childrenInOrder.size() + 1);
    // The resizer sits at the index just past the table, the topmost position.
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (editor->getChildComponent ((int) childrenInOrder.size())), nullptr);
}

TEST_F (EditorWindowTest, ParameterButtonsToggleAndActionButtonsAreMomentary)
{
    const struct
    {
        const char* id;
        bool toggles;
    } cases[] = {
        { "bypass", true }, { "hold", true },    { "learn", false },  { "clear", false }, { "notes", true },
        { "harmonics", true }, { "midi", true }, { "center", false }, { "match", false },
    };

    // Buttons tied to parameters latch on click while action buttons are momentary; every button
    // starts off and shows the pointing-hand cursor.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& button = access->button (c.id);
        EXPECT_EQ (button.getClickingTogglesState(), c.toggles);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

TEST_F (EditorWindowTest, ToggleButtonsFollowTheirParameters)
{
    const struct
    {
        const char* id;
        const char* parameterId;
    } cases[] = {
        { "bypass", "bypass" }, { "hold", "holdSpectrum" }, { "notes", "noteSnap" },
        { "harmonics", "harmonicSnap" }, { "midi", "midiFollow" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& button = access->button (c.id);

        // The parameter is set first, so the button state must follow it without any click.
        setParameter (c.parameterId, 1.0f);
        EXPECT_TRUE (button.getToggleState());

        // A click goes the other way: the button writes its parameter.
        button.triggerClick();
        // The click is posted as a message, so the loop runs briefly before the parameter is read;
        // a value below 0.5 counts as off.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_LT (parameterValue (c.parameterId), 0.5f);
    }
}

TEST_F (EditorWindowTest, ComboBoxesListTheParameterChoices)
{
    const struct
    {
        const char* id;
        juce::StringArray items;
    } cases[] = {
        { "rootCombo", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } },
        { "modeCombo", { "Chromatic", "Major", "Minor", "Pentatonic", "Whole Tone" } },
        { "noteGridFilterCombo", { "Full Scale", "Roots", "Root + 5th", "Root + 4th + 5th", "Triad", "Seventh", "Guide Tones" } },
        { "centerTargetCombo", { "C3", "C4" } },
    };

    // Item ids are the index plus one, since a ComboBox reserves id 0 for no selection.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& box = access->combo (c.id);
        ASSERT_EQ (box.getNumItems(), c.items.size());

        for (int i = 0; i < c.items.size(); ++i)
        {
            EXPECT_EQ (box.getItemText (i), c.items[i]);
            EXPECT_EQ (box.getItemId (i), i + 1);
        }
    }

    // Each box shows its parameter's current choice; "centerTarget" starts at C4.
    EXPECT_EQ (access->combo ("rootCombo").getSelectedItemIndex(), 0);
    EXPECT_EQ (access->combo ("centerTargetCombo").getSelectedItemIndex(), 1);
}

TEST_F (EditorWindowTest, RootComboShowsTheRootChoiceAtOpeningAndWhenTheHostChangesIt)
{
    // The editor is destroyed before the change, so the new one must pick up the value while it is
    // built rather than through a change callback.
    editor.reset();
    setParameter ("rootNote", 9.0f);
    createEditor();
    EXPECT_EQ (access->combo ("rootCombo").getSelectedItemIndex(), 9);

    // With the editor open, a later parameter change must reach the box as a host change would.
    setParameter ("rootNote", 4.0f);
    EXPECT_EQ (access->combo ("rootCombo").getSelectedItemIndex(), 4);
}

TEST_F (EditorWindowTest, EveryControlReportsItsParameterIndex)
{
    const struct
    {
        const char* id;
        int parameterIndex;
    } cases[] = {
        { "bypass", 0 },      { "hold", 1 },          { "notes", 2 },        { "harmonics", 3 },
        { "midi", 4 },        { "rootCombo", 5 },     { "modeCombo", 6 },    { "centerTargetCombo", 7 },
        { "freqOffset", 8 },  { "gain", 9 },          { "freqSpread", 10 },  { "stereoSpread", 11 },
        { "steepness", 12 },  { "resonance", 13 },    { "noise", 14 },       { "noteGridFilterCombo", 15 },
        { "mix", 16 },        { "learn", -1 },        { "clear", -1 },       { "center", -1 },
        { "match", -1 },      { "title", -1 },        { "status", -1 },      { "root", -1 },
        { "mode", -1 },       { "centerTarget", -1 }, { "spectrum", -1 },
    };

    // Parameter controls report indices 0 to 16; action buttons, labels and the spectrum report
    // -1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (editor->getControlParameterIndex (*access->child (c.id)), c.parameterIndex);
    }

    // A component the editor does not own, and the editor itself, also give -1.
    juce::Component stranger;
    EXPECT_EQ (editor->getControlParameterIndex (stranger), -1);
    EXPECT_EQ (editor->getControlParameterIndex (*editor), -1);
}

TEST_F (EditorWindowTest, KnobsCarryTheirAccentsSuffixesAndParameterRanges)
{
    const struct
    {
        const char* id;
        const char* accent;
        const char* suffix;
        double minimum, maximum, value;
    } cases[] = {
        { "freqOffset", "blue", " st", -48.0, 48.0, 0.0 },
        { "gain", "mint", " dB", -24.0, 48.0, 0.0 },
        { "mix", "cyan", " %", 0.0, 1.0, 1.0 },
        { "freqSpread", "cyan", "", -1.0, 1.0, 0.0 },
        { "stereoSpread", "purple", " ct", -70.0, 70.0, 0.0 },
        { "steepness", "yellow", "", 0.0, 1.0, 0.55 },
        { "resonance", "red", "", 0.0, 1.0, 0.55 },
        { "noise", "muted", "", 0.0, 1.0, 0.0 },
    };

    // Ranges and values are read from the knobs themselves; the expected values are those the
    // parameters hold when the fixture opens the editor.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& knob = access->knob (c.id);
        EXPECT_EQ (knob.accentColourName, juce::String (c.accent));
        EXPECT_EQ (knob.valueSuffix, juce::String (c.suffix));
        EXPECT_DOUBLE_EQ (knob.getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (knob.getMaximum(), c.maximum);
        EXPECT_NEAR (knob.getValue(), c.value, 1.0e-6);
    }
}

TEST_F (EditorWindowTest, ButtonsAndLabelsAreStyledFromTheTheme)
{
    const juce::Colour stroke (0xfff5f7fb), muted (0xff8c92a4);

    const struct
    {
        const char* id;
        juce::uint32 accent;
    } buttons[] = {
        { "bypass", 0xffd64c4c }, { "hold", 0xff6ac8d8 }, { "learn", 0xffe6b23a },     { "clear", 0xff8c92a4 },
        { "notes", 0xff50a0ff },  { "harmonics", 0xffe6b23a }, { "midi", 0xff7a5cff }, { "center", 0xff7bdc9c },
        { "match", 0xff7bdc9c },
    };

    // The accent serves as both the off and the on button colour, while text colours are shared:
    // muted when off, the stroke colour when on.
    for (const auto& b : buttons)
    {
        SCOPED_TRACE (b.id);
        auto& button = access->button (b.id);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colour (b.accent));
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (b.accent));
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), muted);
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), stroke);
    }

    const struct
    {
        const char* id;
        float fontHeight;
        juce::Justification justification;
    } labels[] = {
        { "title", 18.0f, juce::Justification::centredLeft },
        { "status", 13.0f, juce::Justification::centredLeft },
        { "root", 11.0f, juce::Justification::centred },
        { "mode", 11.0f, juce::Justification::centred },
        { "centerTarget", 11.0f, juce::Justification::centred },
    };

    // All five labels draw bold in the stroke colour; only their heights and justification differ.
    for (const auto& l : labels)
    {
        SCOPED_TRACE (l.id);
        auto& label = access->label (l.id);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), stroke);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), l.fontHeight);
        EXPECT_TRUE (label.getFont().isBold());
        EXPECT_EQ (label.getJustificationType(), l.justification);
    }

    // The status label's background is fully transparent, so whatever is painted behind it shows
    // through.
    EXPECT_EQ (access->label ("status").findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
}

TEST_F (EditorWindowTest, ChildrenDrawWithTheEditorsLookAndFeel)
{
    // The editor owns its look-and-feel, and every child in the table must use that same instance.
    auto* own = access->ownLookAndFeel();
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (&editor->getLookAndFeel(), own);

    for (const auto& c : childrenInOrder)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (&access->child (c.id)->getLookAndFeel(), own);
    }

    // Colours the look-and-feel takes from the theme reach the framework-drawn parts.
    EXPECT_EQ (access->combo ("modeCombo").findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff161b2b));
    EXPECT_EQ (access->knob ("gain").findColour (juce::Slider::thumbColourId), juce::Colour (0xff7bdc9c));
}

TEST_F (EditorWindowTest, AnalysersAreFedExactlyWhileTheEditorExists)
{
    // The fixture's editor is open, so analysis is on from the start.
    EXPECT_TRUE (processor->analysisEnabled.load());

    editor.reset();
    // Destroying the editor turns analysis off at once, before any audio is fed.
    EXPECT_FALSE (processor->analysisEnabled.load());

    // With no editor the analysers see nothing.
    const auto versionBefore = processor->getSpectrumVersion();
    feedSine (1000.0f, 0.5f, 0.5);
    // The spectrum version stays unchanged while analysis is off, even with half a second of tone
    // fed.
    EXPECT_EQ (processor->getSpectrumVersion(), versionBefore);

    createEditor();
    EXPECT_TRUE (processor->analysisEnabled.load());
    feedSine (1000.0f, 0.5f, 0.5);
    // A new editor turns analysis back on, and the same tone now advances the version.
    EXPECT_GT (processor->getSpectrumVersion(), versionBefore);
}
