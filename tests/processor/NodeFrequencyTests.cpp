/*
 * Checks how the processor turns a stored node into the frequency it actually sounds at, through
 * getEffectiveNodeFrequency. Each test builds a processor, calls prepareToPlay before adding
 * nodes, sets parameters, then asks for the effective frequency of a copied node with its slot
 * index and side flag. Spread moves nodes by their distance to the lowest active node, stereo
 * detune depends on the slot and picks a side, the sounding frequency is clamped to the rate's
 * range, and MIDI follow shifts every node by an offset taken from the last note-on. Some tests
 * also process a block and compare the filter coefficients or output with reference band-pass
 * stages.
 */
#include <gtest/gtest.h>

#include "support/ProcessorTestAccess.h"
#include "support/ProcessorTestHelpers.h"
#include "support/ReferenceFilterBank.h"

using namespace KelvarisLumTest;

namespace
{
// One spread row: the value given to setRawParameter, which the table lets go beyond ±1, and the
// frequency the 200 Hz node should sound at.
struct SpreadCase
{
    const char* name;
    float rawSpread;
    float expectedUpperHz;
};

// Nodes at 100 Hz and 200 Hz: the lower one stays, the upper one moves on a log scale.
const SpreadCase spreadCases[] {
    { "None", 0.0f, 200.0f },
    { "FullUp", 1.0f, 336.3586f },   // 100 * 2^1.75
    { "FullDown", -1.0f, 118.9207f }, // 100 * 2^0.25
    { "Half", 0.5f, 100.0f * std::pow (2.0f, 1.375f) },
    { "FactorClampedAbove", 3.0f, 565.6854f },   // factor 3.25 limited to 2.5
    { "FactorClampedBelow", -2.0f, 118.9207f },  // factor -0.5 limited to 0.25
};

// Lets GoogleTest print a failing row by its name instead of its raw bytes.
void PrintTo (const SpreadCase& row, std::ostream* os)
{
    *os << row.name;
}

class Spread : public ::testing::TestWithParam<SpreadCase> {};
} // namespace

// The rows fit an exponent factor of 1 + 0.75 × raw, limited to 0.25..2.5, on the upper node's
// octave distance from the lowest. For example, raw 0.5 gives 1.375, so 200 Hz, one octave up,
// sounds at 100 × 2^1.375.
TEST_P (Spread, MovesNodesAwayFromTheLowest)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.addNode (100.0f, 0.0f);
    processor.addNode (200.0f, 0.0f);
    setRawParameter (processor, "freqSpread", row.rawSpread);

    const auto nodes = processor.copyNodes();
    // The lowest node is the reference, so it stays at 100 Hz for every spread value.
    EXPECT_NEAR (processor.getEffectiveNodeFrequency (nodes[0], 0, true), 100.0f, 1.0e-3f);
    // The tolerance is relative, 1e-5 of the expected frequency, so the high clamped row is held
    // to the same precision as the low ones.
    EXPECT_NEAR (processor.getEffectiveNodeFrequency (nodes[1], 1, true), row.expectedUpperHz, row.expectedUpperHz * 1.0e-5f);
}

// The lambda names each instance after its row, so a failure shows up as, for example, .../FullUp.
INSTANTIATE_TEST_SUITE_P (Cases, Spread, ::testing::ValuesIn (spreadCases),
                          [] (const ::testing::TestParamInfo<SpreadCase>& row) { return std::string (row.param.name); });

// Shows the reference is looked up in the processor's live table at call time, not in the copied
// node array passed in.
TEST (Spread, ReferenceIsTheLowestActiveNodeOfTheLiveTable)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.addNode (50.0f, 0.0f);
    processor.addNode (100.0f, 0.0f);
    processor.addNode (200.0f, 0.0f);
    // At 1 the factor is 1.75, as in the FullUp row. 200 Hz lies two octaves above 50 Hz, so it
    // moves 2 × 1.75 = 3.5 octaves above 50 Hz.
    setParameter (processor, "freqSpread", 1.0f);
    const auto nodes = processor.copyNodes();

    EXPECT_NEAR (processor.getEffectiveNodeFrequency (nodes[2], 2, true), 50.0f * std::pow (2.0f, 3.5f), 0.01f);

    // With slot 0 removed, 100 Hz becomes the lowest: one octave × 1.75 gives 336.3586 Hz, even
    // though the copied nodes array still holds 50 Hz.
    processor.removeNode (0);
    EXPECT_NEAR (processor.getEffectiveNodeFrequency (nodes[2], 2, true), 336.3586f, 0.01f);

    // With an empty table the node is its own reference and stays.
    processor.clearNodes();
    // nodes[2] is the copy taken before clearing, so the processor is asked about a node its table
    // no longer holds.
    EXPECT_NEAR (processor.getEffectiveNodeFrequency (nodes[2], 2, true), 200.0f, 1.0e-3f);
}

namespace
{
// One detune row: the slot under test and the detune in cents expected on each side.
struct DetuneCase
{
    const char* name;
    int slot;
    float expectedCents; // at "stereoSpreadCents" 70
};

// The values fit 31 + 6.5 × (slot mod 7) cents at a 70-cent setting. Slot 31 is 3 mod 7, giving
// 50.5. Slots 6, 13 and 20 reach the full 70.
const DetuneCase detuneCases[] {
    { "Slot0", 0, 31.0f }, { "Slot1", 1, 37.5f }, { "Slot3", 3, 50.5f }, { "Slot6", 6, 70.0f },
    { "Slot7", 7, 31.0f }, { "Slot13", 13, 70.0f }, { "Slot20", 20, 70.0f }, { "Slot31", 31, 50.5f },
};

void PrintTo (const DetuneCase& row, std::ostream* os)
{
    *os << row.name;
}

class StereoDetune : public ::testing::TestWithParam<DetuneCase> {};

/** tan (pi f / fs) of the slot's band-pass on one side: the frequency it sounds at. */
float coefficientG (KelvarisLumProcessorTestAccess& access, int slot, int side)
{
    // Goes through the test access object, so it sees the coefficients as the last processed block
    // left them.
    return access.coefficients (slot, side).g;
}
} // namespace

TEST_P (StereoDetune, ChannelZeroIsBelowAndChannelOneAbove)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setParameter (processor, "stereoSpreadCents", 70.0f);

    // Slots fill in order, so adding slot + 1 nodes makes row.slot the last active one. All the
    // nodes sit at 1000 Hz, so only the detune separates them.
    for (int i = 0; i <= row.slot; ++i)
        processor.addNode (1000.0f, 0.0f);

    const auto node = processor.copyNodes()[(size_t) row.slot];
    // Cents become a ratio as 2^(cents / 1200). At 70 cents that is about 1.0413, so 1000 Hz
    // becomes roughly 960.4 Hz below and 1041.3 Hz above.
    const float below = 1000.0f * std::pow (2.0f, -row.expectedCents / 1200.0f);
    const float above = 1000.0f * std::pow (2.0f, row.expectedCents / 1200.0f);
    // Side false is the lower frequency and side true the upper.
    EXPECT_NEAR (processor.getEffectiveNodeFrequency (node, row.slot, false), below, 1.0e-3f);
    EXPECT_NEAR (processor.getEffectiveNodeFrequency (node, row.slot, true), above, 1.0e-3f);

    // The block gives channel 0 the filters of the lower side.
    auto block = makeNoise (2, 256, 3);
    process (processor, block);
    KelvarisLumProcessorTestAccess access (processor);
    // Both reference stages share the same q, so any difference in their g comes from frequency
    // alone.
    const float q = KelvarisLumReference::qFor (0.55f, 0.55f);
    KelvarisLumReference::BandPassStage lower, upper;
    lower.set (48000.0, below, q);
    upper.set (48000.0, above, q);
    // The tolerance is 2e-6 relative to g, far finer than the gap the detune opens for any row.
    EXPECT_NEAR (coefficientG (access, row.slot, 0), lower.g, lower.g * 2.0e-6);
    EXPECT_NEAR (coefficientG (access, row.slot, 1), upper.g, upper.g * 2.0e-6);
    // Stops the test from passing with both sides equal. At 48 kHz near 1000 Hz, g is about
    // 0.0656, and even 31 cents each way moves it by roughly 0.0024, well above 1e-4.
    ASSERT_GT (std::abs (lower.g - upper.g), 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Slots, StereoDetune, ::testing::ValuesIn (detuneCases),
                          [] (const ::testing::TestParamInfo<DetuneCase>& row) { return std::string (row.param.name); });

// A mono processor filters its one channel with the lower side only, yet the upper-side
// coefficients are still set.
TEST (StereoDetune, MonoUsesTheNegativeSideAndStillComputesTheOther)
{
    KelvarisLumAudioProcessor processor;
    // ASSERT ends the test if the processor cannot switch to mono, since everything after assumes
    // one channel.
    ASSERT_TRUE (useMono (processor));
    processor.prepareToPlay (48000.0, 256);
    setParameter (processor, "stereoSpreadCents", 70.0f);
    // Steepness 0 is matched by qFor (0.0f, ...) below, and the expected output runs a single
    // reference stage per sample.
    setParameter (processor, "steepness", 0.0f);
    // Seven adds and six removes leave slot 6 as the only active node. By the detune table, slot 6
    // gets the full 70 cents.
    for (int i = 0; i < 7; ++i)
        processor.addNode (2000.0f, 0.0f);
    for (int i = 0; i < 6; ++i)
        processor.removeNode (i);

    auto block = makeNoise (1, 256, 5);
    // A copy of the input, run through the lower reference stage, becomes the expected output.
    auto expected = block;
    process (processor, block);

    KelvarisLumProcessorTestAccess access (processor);
    const float q = KelvarisLumReference::qFor (0.0f, 0.55f);
    KelvarisLumReference::BandPassStage lower, upper;
    lower.set (48000.0, 2000.0f * std::pow (2.0f, -70.0f / 1200.0f), q);
    upper.set (48000.0, 2000.0f * std::pow (2.0f, 70.0f / 1200.0f), q);
    EXPECT_NEAR (coefficientG (access, 6, 1), upper.g, upper.g * 2.0e-6);

    for (int j = 0; j < 256; ++j)
        expected.setSample (0, j, std::clamp ((float) lower.run (expected.getSample (0, j)), -0.98f, 0.98f));

    EXPECT_LT (maxAbsDifference (block, expected, 0), 1.0e-5f);
}

namespace
{
// One limit row: sample rate, stored node frequency, global semitone offset and the expected
// sounding frequency.
struct LimitCase
{
    const char* name;
    double sampleRate;
    float nodeHz;
    float offsetSemitones;
    float expectedHz;
};

// The rows put the upper limit at 0.46 × rate, capped at 22000 Hz, and the lower limit at 18 Hz.
// For example, 15000 Hz an octave up is 30000 Hz, cut to 20286 at 44.1 kHz and to 22000 at 48 kHz,
// while 20 Hz an octave down is 10 Hz, raised to 18.
const LimitCase limitCases[] {
    { "AboveLimitAt44100", 44100.0, 15000.0f, 12.0f, 20286.0f },
    { "AboveLimitAt48000", 48000.0, 15000.0f, 12.0f, 22000.0f },
    { "AboveLimitAt96000", 96000.0, 15000.0f, 24.0f, 22000.0f },
    { "BelowLowerBound", 48000.0, 20.0f, -12.0f, 18.0f },
    { "InsideRangeOctaveUp", 48000.0, 1000.0f, 12.0f, 2000.0f },
    { "InsideRangeOctaveDown", 48000.0, 1000.0f, -12.0f, 500.0f },
};

void PrintTo (const LimitCase& row, std::ostream* os)
{
    *os << row.name;
}

class EffectiveFrequencyLimits : public ::testing::TestWithParam<LimitCase> {};
} // namespace

TEST_P (EffectiveFrequencyLimits, SoundingFrequencyIsClamped)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (row.sampleRate, 512);
    processor.addNode (row.nodeHz, 0.0f);
    setParameter (processor, "freqOffsetSemitones", row.offsetSemitones);
    const auto node = processor.copyNodes()[0];

    // Both sides are expected at the same value, which holds with stereoSpreadCents left unset.
    for (bool side : { false, true })
        EXPECT_NEAR (processor.getEffectiveNodeFrequency (node, 0, side), row.expectedHz, row.expectedHz * 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Cases, EffectiveFrequencyLimits, ::testing::ValuesIn (limitCases),
                          [] (const ::testing::TestParamInfo<LimitCase>& row) { return std::string (row.param.name); });

// Fixture with one 440 Hz node in slot 0 at 48 kHz, plus test access to read the last recorded
// note.
class MidiFollow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 64);
        processor.addNode (440.0f, 0.0f);
    }

    // Messages get sample times 0, 1, 2 and so on, so their order in the buffer matches the order
    // given.
    void processWith (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        int time = 0;

        for (const auto& message : messages)
            midi.addEvent (message, time++);

        const auto eventsBefore = midi.getNumEvents();
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        processor.processBlock (block, midi);
        // The processor must leave the MIDI buffer's event count as it found it, neither dropping
        // nor adding events.
        EXPECT_EQ (midi.getNumEvents(), eventsBefore);
    }

    float soundingHz()
    {
        // Reads slot 0 on the upper side from a fresh copy, so each call sees the current table.
        return processor.getEffectiveNodeFrequency (processor.copyNodes()[0], 0, true);
    }

    static juce::MidiMessage noteOn (int note, int velocity, int channel = 1)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access { processor };
};

TEST_F (MidiFollow, NoteShiftsFollowTheRootAndCentreAndSurviveFollowOff)
{
    // With follow on, note 64 gives +4 semitones, so 440 Hz sounds at about 554.37 Hz.
    const float fourUp = 440.0f * std::pow (2.0f, 4.0f / 12.0f);

    // Off: nothing is recorded.
    processWith ({ noteOn (64, 100) });
    // -1 means no note recorded: while follow is off, a note-on is not even stored.
    EXPECT_EQ (access.lastMidiNote(), -1);
    EXPECT_NEAR (soundingHz(), 440.0f, 1.0e-3f);

    setParameter (processor, "midiFollow", 1.0f);
    processWith ({ noteOn (64, 100) });
    EXPECT_EQ (access.lastMidiNote(), 64);
    // 64 − 60 = 4 with the centre left unchanged.
    EXPECT_FLOAT_EQ (processor.getGlobalSemitoneOffset(), 4.0f);
    EXPECT_NEAR (soundingHz(), fourUp, 1.0e-2f);

    // A note-on with velocity 0 and a note-off change nothing.
    processWith ({ noteOn (64, 0), juce::MidiMessage::noteOff (1, 70), noteOn (67, 0, 5) });
    EXPECT_EQ (access.lastMidiNote(), 64);
    EXPECT_NEAR (soundingHz(), fourUp, 1.0e-2f);

    // Turning follow off zeroes the offset but keeps the recorded note, so switching it back on
    // restores +4 without a new note-on.
    setParameter (processor, "midiFollow", 0.0f);
    EXPECT_FLOAT_EQ (processor.getGlobalSemitoneOffset(), 0.0f);
    EXPECT_NEAR (soundingHz(), 440.0f, 1.0e-3f);

    setParameter (processor, "midiFollow", 1.0f);
    EXPECT_NEAR (soundingHz(), fourUp, 1.0e-2f);

    // Centre C3 counts from note 48; a root of D moves the reference up two semitones.
    setParameter (processor, "centerTarget", 0.0f);
    // 64 − 48 = 16.
    EXPECT_FLOAT_EQ (processor.getGlobalSemitoneOffset(), 16.0f);
    setParameter (processor, "rootNote", 2.0f);
    // A root of D puts the reference at note 50, so 64 − 50 = 14.
    EXPECT_FLOAT_EQ (processor.getGlobalSemitoneOffset(), 14.0f);
    setParameter (processor, "freqOffsetSemitones", -0.5f);
    // freqOffsetSemitones adds on top of the follow offset: 14 − 0.5 = 13.5.
    EXPECT_FLOAT_EQ (processor.getGlobalSemitoneOffset(), 13.5f);
}

TEST_F (MidiFollow, LastNoteOnOfTheBlockOnAnyChannelWins)
{
    setParameter (processor, "midiFollow", 1.0f);
    // The last note-on with a velocity above zero wins, whatever its velocity or channel. Here 72
    // on channel 16 at velocity 10 beats 50, and the trailing velocity-0 note is skipped.
    processWith ({ noteOn (50, 90, 1), noteOn (72, 10, 16), noteOn (61, 0, 2) });
    EXPECT_EQ (access.lastMidiNote(), 72);
    // 72 − 60 = 12.
    EXPECT_FLOAT_EQ (processor.getGlobalSemitoneOffset(), 12.0f);

    // Control changes and other messages are not notes.
    processWith ({ juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::pitchWheel (1, 100) });
    EXPECT_EQ (access.lastMidiNote(), 72);
}

// A zero-sample block still reads its MIDI, so a note in an empty host call still sets the follow
// note.
TEST_F (MidiFollow, ZeroSampleBlockStillFollowsMidi)
{
    setParameter (processor, "midiFollow", 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (30, 64), 0);
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (access.lastMidiNote(), 30);
}
