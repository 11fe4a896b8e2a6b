#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/Figures.h"
#include "support/InstructionSets.h"
#include "support/ProcessorTestAccess.h"
#include "support/StateBlocks.h"

using namespace KelvarisLumTesting;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr float kLimit = 0.98f;

/** What one stretch of a run plays: the whole saved state and the MIDI note followed. */
struct Setting
{
    juce::MemoryBlock state;
    int note;

    bool operator== (const Setting& other) const { return note == other.note && state == other.state; }
};

/** White noise at -20 dBFS on both channels, the same sequence for every run of a row. */
class Noise
{
public:
    void fill (juce::AudioBuffer<float>& block)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int j = 0; j < block.getNumSamples(); ++j)
                block.setSample (c, j, level (random));
    }

private:
    std::mt19937 random { 2112u };
    std::uniform_real_distribution<float> level { -0.1f, 0.1f };
};

/** The peak of a run's output and how many samples sat at the output limit. */
struct Loudness
{
    float peak = 0.0f;
    int samplesAtTheLimit = 0;

    void add (const juce::AudioBuffer<float>& block)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int j = 0; j < block.getNumSamples(); ++j)
            {
                const auto magnitude = std::abs (block.getSample (c, j));
                peak = std::max (peak, magnitude);
                samplesAtTheLimit += magnitude >= kLimit ? 1 : 0;
            }
    }
};

/** A processor played block by block on noise, with what it played recorded as settings. */
class JumpRun
{
public:
    explicit JumpRun (InstructionSet set)
    {
        KelvarisLumProcessorTestAccess (processor).limitInstructionSet (set);
        processor.prepareToPlay (kRate, kBlockSize);
    }

    /** One block; `changed` says that something the filters follow may differ from the block
        before, so that the setting is recorded anew. */
    void playBlock (bool changed)
    {
        noise.fill (block);
        processor.processBlock (block, midi);
        midi.clear();
        loudness.add (block);

        if (changed || settings.empty())
            record ({ savedState (processor), KelvarisLumProcessorTestAccess (processor).lastMidiNote() });
    }

    void playNote (int note) { midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0); }

    /** The settings played, at most `count` of them, spread over the run. */
    std::vector<Setting> settingsPlayed (size_t count) const
    {
        if (settings.size() <= count)
            return settings;

        std::vector<Setting> spread;

        for (size_t i = 0; i < count; ++i)
            spread.push_back (settings[i * (settings.size() - 1) / (count - 1)]);

        return spread;
    }

    KelvarisLumAudioProcessor processor;
    Loudness loudness;
    std::mt19937 random { 77u }; // for the rows' own random edits

private:
    void record (Setting setting)
    {
        for (const auto& known : settings)
            if (known == setting)
                return;

        settings.push_back (std::move (setting));
    }

    juce::AudioBuffer<float> block { 2, kBlockSize };
    juce::MidiBuffer midi;
    Noise noise;
    std::vector<Setting> settings;
};

/** The same noise through a new processor holding one setting from the start. */
Loudness heldLoudness (const Setting& setting, InstructionSet set, int blocks)
{
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess (processor).limitInstructionSet (set);
    processor.prepareToPlay (kRate, kBlockSize);
    restore (processor, setting.state);

    juce::AudioBuffer<float> block (2, kBlockSize);
    juce::MidiBuffer midi;
    Noise noise;
    Loudness loudness;

    if (setting.note >= 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, setting.note, (juce::uint8) 100), 0);

    for (int b = 0; b < blocks; ++b)
    {
        noise.fill (block);
        processor.processBlock (block, midi);
        midi.clear();
        loudness.add (block);
    }

    return loudness;
}

int blocksIn (double seconds)
{
    return (int) std::ceil (seconds * kRate / kBlockSize);
}

/** True for the first block that starts at or after each multiple of `seconds`. */
bool startsAStretch (int block, double seconds)
{
    const auto stretch = seconds * kRate;
    return block > 0 && std::floor ((double) block * kBlockSize / stretch) != std::floor ((double) (block - 1) * kBlockSize / stretch);
}

/** `count` nodes from 110 Hz upwards a quarter octave apart, at 0 dB. */
void placeQuarterOctaveNodes (KelvarisLumAudioProcessor& processor, int count)
{
    for (int i = 0; i < count; ++i)
        processor.addNode (110.0f * std::pow (2.0f, (float) i / 4.0f), 0.0f);
}

void setSteepResonant (KelvarisLumAudioProcessor& processor)
{
    setParameter (processor, "steepness", 1.0f);
    setParameter (processor, "resonance", 1.0f);
}

/** The start of most rows: 32 quarter-octave nodes at steepness and resonance 1. */
void thirtyTwoSteepResonantNodes (JumpRun& run)
{
    placeQuarterOctaveNodes (run.processor, 32);
    setSteepResonant (run.processor);
}

/** A parameter switched between 1 and 0 every eight blocks. */
bool toggleEveryEightBlocks (JumpRun& run, int block, const char* id)
{
    if (block == 0 || block % 8 != 0)
        return false;

    setParameter (run.processor, id, (block / 8) % 2 == 0 ? 1.0f : 0.0f);
    return true;
}

/** A state block of another processor that holds `nodes` and the given steepness and resonance. */
juce::MemoryBlock stateWith (const std::vector<std::pair<float, float>>& nodes, float steepness, float resonance)
{
    KelvarisLumAudioProcessor other;
    setParameter (other, "steepness", steepness);
    setParameter (other, "resonance", resonance);

    for (const auto& [hz, gainDb] : nodes)
        other.addNode (hz, gainDb);

    return savedState (other);
}

std::vector<std::pair<float, float>> quarterOctaves (int count)
{
    std::vector<std::pair<float, float>> nodes;

    for (int i = 0; i < count; ++i)
        nodes.emplace_back (110.0f * std::pow (2.0f, (float) i / 4.0f), 0.0f);

    return nodes;
}

struct JumpCase
{
    const char* name;
    double seconds;
    void (*setUp) (JumpRun& run);
    bool (*change) (JumpRun& run, int block); // before each block; true when it changed something
};

/** Notes alternating every 200 ms between `first` and `second` while MIDI follow transposes
    `count` steep, resonant nodes. */
template <int count, int first, int second>
const JumpCase notesCase (const char* name)
{
    return { name, 6.0,
             [] (JumpRun& run)
             {
                 placeQuarterOctaveNodes (run.processor, count);
                 setSteepResonant (run.processor);
                 setParameter (run.processor, "midiFollow", 1.0f);
                 run.playNote (first);
             },
             [] (JumpRun& run, int block)
             {
                 if (! startsAStretch (block, 0.2))
                     return false;

                 run.playNote (std::lround (std::floor (block * kBlockSize / (0.2 * kRate))) % 2 == 0 ? first : second);
                 return true;
             } };
}

const JumpCase jumpCases[] {
    notesCase<32, 36, 72> ("Notes36And72ThirtyTwoNodes"),
    notesCase<32, 36, 96> ("Notes36And96ThirtyTwoNodes"),
    notesCase<32, 60, 67> ("Notes60And67ThirtyTwoNodes"),
    notesCase<8, 36, 72> ("Notes36And72EightNodes"),
    notesCase<8, 36, 96> ("Notes36And96EightNodes"),
    notesCase<8, 60, 67> ("Notes60And67EightNodes"),
    { "SteepnessZeroAndOneEveryEightBlocks", 6.0, thirtyTwoSteepResonantNodes,
      [] (JumpRun& run, int block) { return toggleEveryEightBlocks (run, block, "steepness"); } },
    { "ResonanceZeroAndOneEveryEightBlocks", 6.0, thirtyTwoSteepResonantNodes,
      [] (JumpRun& run, int block) { return toggleEveryEightBlocks (run, block, "resonance"); } },
    // Four stages for 2 s, one for two minutes, four again: the three stages that rested come
    // back with what they held two minutes before. Eight nodes keep the two minutes short.
    { "StagesRaisedAfterTwoMinutesAtOne", 126.0,
      [] (JumpRun& run)
      {
          placeQuarterOctaveNodes (run.processor, 8);
          setSteepResonant (run.processor);
      },
      [] (JumpRun& run, int block)
      {
          if (block == blocksIn (2.0))
              setParameter (run.processor, "steepness", 0.0f);
          else if (block == blocksIn (122.0))
              setParameter (run.processor, "steepness", 1.0f);
          else
              return false;

          return true;
      } },
    // Learn every half second, each time from the input's spectrum of that moment.
    { "LearnReplacesAllNodes", 6.0,
      [] (JumpRun& run)
      {
          thirtyTwoSteepResonantNodes (run);
          run.processor.analysisEnabled.store (true);
      },
      [] (JumpRun& run, int block)
      {
          if (! startsAStretch (block, 0.5))
              return false;

          run.processor.learnFromSpectrum (12);
          return true;
      } },
    // One node moved to anywhere from 110 Hz to 22 kHz and given -6 to 6 dB, every block.
    { "RandomNodeEditsEveryBlock", 6.0, thirtyTwoSteepResonantNodes,
      [] (JumpRun& run, int)
      {
          std::uniform_int_distribution<int> slot (0, 31);
          std::uniform_real_distribution<float> octaves (0.0f, std::log2 (22000.0f / 110.0f)), gainDb (-6.0f, 6.0f);
          run.processor.setNode (slot (run.random), 110.0f * std::exp2 (octaves (run.random)), gainDb (run.random));
          return true;
      } },
    // A host restoring one of two states in every block, and one restoring the same state.
    { "RestoresOfTwoStatesEveryBlock", 6.0,
      [] (JumpRun& run) { restore (run.processor, stateWith (quarterOctaves (32), 1.0f, 1.0f)); },
      [] (JumpRun& run, int block)
      {
          static const auto first = stateWith (quarterOctaves (32), 1.0f, 1.0f);
          static const auto second = stateWith ({ { 150.0f, 3.0f }, { 420.0f, 0.0f }, { 1300.0f, -2.0f }, { 5100.0f, 0.0f } },
                                                0.3f, 0.4f);
          restore (run.processor, block % 2 == 0 ? first : second);
          return true;
      } },
    { "SameStateRestoredEveryBlock", 6.0,
      [] (JumpRun& run) { restore (run.processor, stateWith (quarterOctaves (32), 1.0f, 1.0f)); },
      [] (JumpRun& run, int)
      {
          static const auto state = stateWith (quarterOctaves (32), 1.0f, 1.0f);
          restore (run.processor, state);
          return true;
      } },
};

void PrintTo (const JumpCase& row, std::ostream* os)
{
    *os << row.name;
}

class Retuning : public OnEveryInstructionSet<JumpCase>
{
};
} // namespace

// A node whose frequency or Q jumps keeps the energy it holds: fed white noise at -20 dBFS,
// no output sample reaches the limit, and the loudest moment is at most twice as loud as the
// louder of the settings held alone (up to eight of those played, spread over the run).
TEST_P (Retuning, NeverRingsLouderThanTwiceTheLouderHeldSetting)
{
    const auto& row = this->row();
    JumpRun run (this->set());
    row.setUp (run);

    const auto blocks = blocksIn (row.seconds);

    for (int b = 0; b < blocks; ++b)
        run.playBlock (row.change (run, b));

    float heldPeak = 0.0f;

    for (const auto& setting : run.settingsPlayed (8))
        heldPeak = std::max (heldPeak, heldLoudness (setting, this->set(), std::min (blocks, blocksIn (8.0))).peak);

    ASSERT_GT (heldPeak, 0.0f);
    EXPECT_EQ (run.loudness.samplesAtTheLimit, 0);
    EXPECT_LE (run.loudness.peak, 2.0f * heldPeak);
    RecordProperty ("peak", figure (run.loudness.peak));
    RecordProperty ("held_peak", figure (heldPeak));
    RecordProperty ("peak_over_held", figure (run.loudness.peak / heldPeak));
    RecordProperty ("samples_at_the_limit", run.loudness.samplesAtTheLimit);
}

INSTANTIATE_TEST_SUITE_P (Jumps, Retuning,
                          ::testing::Combine (::testing::ValuesIn (jumpCases), ::testing::ValuesIn (allInstructionSets)),
                          NamedCaseOnInstructionSet());
