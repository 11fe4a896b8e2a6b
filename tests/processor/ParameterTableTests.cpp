/*
 * Checks the processor's parameter layout against a table of seventeen rows, one per parameter,
 * listed in host order. One test walks the host list and compares each ID and index with its row's
 * position. Another checks properties that every parameter must share. A parameterised suite runs
 * one case per row, named after the row's ID, checking display name, range, default and the
 * kind-specific class, choices or step. The last test ties the root-note and note-grid choices to
 * the shared name lists.
 */
#include <gtest/gtest.h>

#include "support/ProcessorTestHelpers.h"

namespace
{
// Selects which JUCE parameter class a row must be and which branch of the switch in
// IdentityRangeStepAndDefault runs for it.
enum class Kind
{
    boolean,
    choice,
    real
};

// One expected parameter. minimum, maximum and defaultValue are plain values, not normalised. step
// is only checked for real rows, and choices and defaultText are only read for choice rows.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, step, defaultValue;
    std::vector<const char*> choices;
    const char* defaultText;
};

// Row i must be the parameter at host position i. Choice rows span 0 to count-1, so centerTarget's
// default of 1 expects the text C4.
const std::vector<ParameterRow> parameterTable {
    { "bypass", "Bypass", Kind::boolean, 0, 1, 1, 0, {}, nullptr },
    { "holdSpectrum", "Hold Spectrum", Kind::boolean, 0, 1, 1, 0, {}, nullptr },
    { "noteSnap", "Notes", Kind::boolean, 0, 1, 1, 0, {}, nullptr },
    { "harmonicSnap", "Harmonics", Kind::boolean, 0, 1, 1, 0, {}, nullptr },
    { "midiFollow", "MIDI Follow", Kind::boolean, 0, 1, 1, 0, {}, nullptr },
    { "rootNote", "Root Note", Kind::choice, 0, 11, 1, 0,
      { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, "C" },
    { "mode", "Mode", Kind::choice, 0, 4, 1, 0, { "Chromatic", "Major", "Minor", "Pentatonic", "Whole Tone" }, "Chromatic" },
    { "centerTarget", "Center", Kind::choice, 0, 1, 1, 1, { "C3", "C4" }, "C4" },
    { "freqOffsetSemitones", "Freq", Kind::real, -48.0f, 48.0f, 0.01f, 0.0f, {}, nullptr },
    { "globalGainDb", "Output", Kind::real, -24.0f, 48.0f, 0.01f, 0.0f, {}, nullptr },
    { "freqSpread", "Freq Spread", Kind::real, -1.0f, 1.0f, 0.001f, 0.0f, {}, nullptr },
    { "stereoSpreadCents", "Stereo Spread", Kind::real, -70.0f, 70.0f, 0.01f, 0.0f, {}, nullptr },
    { "steepness", "Steepness", Kind::real, 0.0f, 1.0f, 0.001f, 0.55f, {}, nullptr },
    { "resonance", "Resonance", Kind::real, 0.0f, 1.0f, 0.001f, 0.55f, {}, nullptr },
    { "noise", "Noise", Kind::real, 0.0f, 1.0f, 0.001f, 0.0f, {}, nullptr },
    { "noteGridFilter", "Note Grid", Kind::choice, 0, 6, 1, 0,
      { "Full Scale", "Roots", "Root + 5th", "Root + 4th + 5th", "Triad", "Seventh", "Guide Tones" }, "Full Scale" },
    { "mix", "Mix", Kind::real, 0.0f, 1.0f, 0.001f, 1.0f, {}, nullptr },
};

// The test parameter is a row index into parameterTable, and each case gets a freshly built
// processor.
class ParameterTable : public ::testing::TestWithParam<size_t>
{
protected:
    KelvarisLumAudioProcessor processor;
};
} // namespace

TEST (ParameterList, SeventeenParametersInHostOrder)
{
    KelvarisLumAudioProcessor processor;
    const auto& list = processor.getParameters();
    ASSERT_EQ ((size_t) list.size(), parameterTable.size());

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        // The cast must succeed for every entry, since paramID is only reachable through
        // AudioProcessorParameterWithID.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (list[(int) i]);
        ASSERT_NE (withId, nullptr) << i;
        EXPECT_EQ (withId->paramID, juce::String (parameterTable[i].id)) << "host position " << i;
        EXPECT_EQ (withId->getParameterIndex(), (int) i);
    }
}

TEST (ParameterList, TreeTypeAndEveryParameterAutomatableWithoutLabel)
{
    KelvarisLumAudioProcessor processor;
    EXPECT_EQ (processor.parameters.state.getType().toString(), juce::String ("PARAMETERS"));
    // A null undo manager means changes made through the tree are not recorded for undo.
    EXPECT_EQ (processor.parameters.undoManager, nullptr);

    for (auto* parameter : processor.getParameters())
    {
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_FALSE (parameter->isMetaParameter());
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getVersionHint(), 0);
    }
}

TEST_P (ParameterTable, IdentityRangeStepAndDefault)
{
    const auto& row = parameterTable[GetParam()];
    auto* parameter = processor.parameters.getParameter (row.id);
    ASSERT_NE (parameter, nullptr);

    EXPECT_EQ (parameter->getName (100), juce::String (row.name));
    // The atomic raw value is in plain units, so it must equal the row default directly, for
    // example 0.55 for steepness.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);

    const auto& range = parameter->getNormalisableRange();
    EXPECT_FLOAT_EQ (range.start, row.minimum);
    EXPECT_FLOAT_EQ (range.end, row.maximum);
    EXPECT_FLOAT_EQ (range.skew, 1.0f);
    // getDefaultValue is normalised, so it is mapped back through the range; both the live value
    // and the declared default must land on the row's default.
    EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);

    switch (row.kind)
    {
        case Kind::boolean:
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
            EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String ("Off"));
            break;

        case Kind::choice:
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
            ASSERT_NE (choice, nullptr);
            // ASSERT stops the case before the loop could index past the end of either choice
            // list.
            ASSERT_EQ ((size_t) choice->choices.size(), row.choices.size());

            for (size_t i = 0; i < row.choices.size(); ++i)
                EXPECT_EQ (choice->choices[(int) i], juce::String (row.choices[i])) << "choice " << i;

            EXPECT_EQ (choice->getCurrentChoiceName(), juce::String (row.defaultText));
            break;
        }

        case Kind::real:
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
            // The step is the single-precision value, and values snap to it.
            EXPECT_EQ (range.interval, row.step);
            // Checks that values round to the nearest step: for freqOffsetSemitones, -48 + 1.4 ×
            // 0.01 = -47.986 must snap to -47.99, one step above the start.
            EXPECT_NEAR (range.snapToLegalValue (row.minimum + 1.4f * row.step), row.minimum + row.step, 1.0e-5f);
            break;
    }
}

// One case per row index from 0 to size-1, each named after the row's ID so that a failing
// parameter is named in the report.
INSTANTIATE_TEST_SUITE_P (Parameters, ParameterTable, ::testing::Range ((size_t) 0, parameterTable.size()),
                          [] (const ::testing::TestParamInfo<size_t>& row) { return std::string (parameterTable[row.param].id); });

TEST (ParameterList, RootNoteChoicesAreTheSharedNoteNames)
{
    KelvarisLumAudioProcessor processor;
    auto* rootNote = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("rootNote"));
    ASSERT_NE (rootNote, nullptr);

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (rootNote->choices[i], juce::String (KelvarisLum::Musical::noteNames[i]));

    // The noteGridFilter choices must equal noteGridFilterNames() from the test helpers as a whole
    // list, not just in count.
    EXPECT_EQ (noteGridFilterNames(), dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("noteGridFilter"))->choices);
}
