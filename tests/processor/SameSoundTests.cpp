/*
 * Checks, on every instruction set, that the processor's wet sum stays within float rounding of a
 * double-precision resonator bank and that its output matches the reference mix of that bank's wet
 * sum. Each test drives one `ProcessorBesideReferenceBanks`. After every processor block it feeds
 * the processor's own filter input and node snapshot to two banks and compares sample by sample:
 * the double bank, and the float `ScalarFilterBank` the effect ran before. `SameSound` rows set
 * parameters, place nodes and play a run of blocks, applying one kind of change at each quarter.
 * `CoefficientRenewal` changes one coefficient input between steady blocks. `prepare` must come
 * before any parameter or node is set, and the references must be reset whenever the processor's
 * filter state is cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/Figures.h"
#include "support/FilterBankInputs.h"
#include "support/InstructionSets.h"
#include "support/ProcessorTestAccess.h"
#include "support/ProcessorTestHelpers.h"
#include "support/ReferenceFilterBank.h"
#include "support/ReferenceResonatorBank.h"
#include "support/ScalarFilterBank.h"

using namespace KelvarisLumTest;
using namespace KelvarisLumTesting;

namespace
{
// Chooses which table slots a row's nodes take; `slotOf` turns a node's index into its slot.
enum class Placement
{
    packed,    // slots 0 .. n-1
    scattered, // spread over the table, gaps between them
};

// Chooses the frequency range a row's nodes sit in; `frequencyOf` gives each index its frequency.
enum class Band
{
    spread,   // from the bass into the treble
    lowEdge,  // just above 18 Hz, detuned below it on channel 0
    highEdge, // at the top clamp: 0.46 x the sample rate, at most 22 kHz
};

// The change `changeBetweenBlocks` makes at each quarter of a row's run.
enum class Change
{
    none,
    parameterJumps,       // every setting the filters follow steps between two blocks
    nodesAddedAndRemoved, // and the lowest node moves
    clear,                // Clear, then new nodes
};

// One row of the table below; the instantiation pairs every row with every instruction set.
struct SameSoundCase
{
    const char* name;
    int channels;
    double sampleRate;
    int blockSize;
    float steepness;
    float resonance;
    int nodes;
    Placement placement;
    Band band;
    Change change;
};

// Steepness 0, 0.3, 0.55 and 1 give one to four stages; steepness and resonance 1 give the
// highest Q the settings reach.
const SameSoundCase sameSoundCases[] {
    { "OneStageStereo512ThirtyTwoPacked", 2, 48000.0, 512, 0.0f, 0.55f, 32, Placement::packed, Band::spread, Change::none },
    { "TwoStagesMono64SevenScattered", 1, 44100.0, 64, 0.3f, 0.55f, 7, Placement::scattered, Band::spread, Change::none },
    { "ThreeStagesStereo17ThirtyOneScattered", 2, 48000.0, 17, 0.55f, 0.55f, 31, Placement::scattered, Band::spread, Change::none },
    { "FourStagesStereo4096ThirtyTwoPacked", 2, 96000.0, 4096, 1.0f, 0.55f, 32, Placement::packed, Band::spread, Change::none },
    { "FourStagesMonoBlocksOfOneOneNode", 1, 48000.0, 1, 1.0f, 0.55f, 1, Placement::packed, Band::spread, Change::none },
    { "ThreeStagesStereoBlocksOfTwoSevenPacked", 2, 48000.0, 2, 0.55f, 0.55f, 7, Placement::packed, Band::spread, Change::none },
    { "TwoStagesStereoBlocksOfThreeOneScattered", 2, 88200.0, 3, 0.3f, 0.55f, 1, Placement::scattered, Band::spread, Change::none },
    { "FourStagesMono4096ThirtyTwoAt22050", 1, 22050.0, 4096, 1.0f, 0.55f, 32, Placement::packed, Band::spread, Change::none },
    { "NoNodesStereo512", 2, 48000.0, 512, 0.55f, 0.55f, 0, Placement::packed, Band::spread, Change::none },
    { "SteepResonantNear18HzStereo", 2, 44100.0, 512, 1.0f, 1.0f, 7, Placement::packed, Band::lowEdge, Change::none },
    { "SteepResonantNear18HzAt192000", 2, 192000.0, 64, 1.0f, 1.0f, 32, Placement::scattered, Band::lowEdge, Change::none },
    { "SteepResonantAtTheTopAt22050", 2, 22050.0, 64, 1.0f, 1.0f, 7, Placement::scattered, Band::highEdge, Change::none },
    { "SteepResonantAtTheTopAt44100Mono", 1, 44100.0, 17, 1.0f, 1.0f, 31, Placement::packed, Band::highEdge, Change::none },
    { "SteepResonantAtTheTopAt192000", 2, 192000.0, 512, 1.0f, 1.0f, 32, Placement::packed, Band::highEdge, Change::none },
    { "ParameterJumpsStereo", 2, 48000.0, 64, 0.55f, 0.55f, 32, Placement::packed, Band::spread, Change::parameterJumps },
    { "ParameterJumpsMonoBlocksOf17", 1, 44100.0, 17, 1.0f, 1.0f, 7, Placement::scattered, Band::spread, Change::parameterJumps },
    { "NodesAddedAndRemovedStereo", 2, 48000.0, 64, 1.0f, 0.55f, 7, Placement::scattered, Band::spread, Change::nodesAddedAndRemoved },
    { "NodesAddedAndRemovedFromNone", 2, 44100.0, 512, 0.3f, 0.55f, 0, Placement::packed, Band::spread, Change::nodesAddedAndRemoved },
    { "ClearResetsStereo", 2, 48000.0, 512, 1.0f, 1.0f, 31, Placement::packed, Band::spread, Change::clear },
};

// Lets gtest print a row by its name in test names and failure messages, not as raw bytes.
void PrintTo (const SameSoundCase& row, std::ostream* os)
{
    *os << row.name;
}

// Maps a node's index to a table slot. With a table of 32 slots, scattered indices 0, 1, 2 and 3
// land in slots 5, 18, 31 and 12.
int slotOf (Placement placement, int index)
{
    // 13 and 32 share no factor: n indices give n different slots, spread over the table.
    return placement == Placement::packed ? index : (index * 13 + 5) % KelvarisLumAudioProcessor::kMaxNodes;
}

// Spread doubles about every 3.6 indices: index 0 gives 40 Hz and index 31 about 14.7 kHz. Low
// edge runs from 18 Hz to 30.4 Hz at index 31. At 44100 Hz the top clamp is 20286 Hz, so index 0
// gives 18257 Hz; at 192000 Hz the clamp is 22000 Hz and index 0 gives 19800 Hz.
float frequencyOf (Band band, int index, double sampleRate)
{
    switch (band)
    {
        case Band::spread: return 40.0f * std::pow (1.21f, (float) index);
        case Band::lowEdge: return 18.0f + 0.4f * (float) index;
        case Band::highEdge: return std::min ((float) (0.46 * sampleRate), 22000.0f) * (0.9f + 0.003f * (float) index);
    }

    // Reached only for a value outside the three bands; it gives the function a value on every
    // path.
    return 440.0f;
}

/** The largest differences seen between the processor's wet sum, the double-precision bank
    and the float bank the effect ran before. */
struct WetDifferences
{
    double toDouble = 0.0;    // the processor against the double bank
    double oldToDouble = 0.0; // the bank before against the double bank
    double toOld = 0.0;       // the processor against the bank before
    double peak = 0.0;        // of the double bank's wet sum
};

/** The processor on one instruction set, followed block by block by the double-precision
    bank and by the float bank it ran before, both fed from the processor's own filter input
    and node snapshot. */
class ProcessorBesideReferenceBanks
{
public:
    // Must run before any parameter or node is set. A failed ASSERT here returns only from this
    // helper, so callers see it through `HasFatalFailure`.
    void prepare (int numChannels, double rate, int samplesPerBlock, InstructionSet set)
    {
        if (numChannels == 1)
        {
            ASSERT_TRUE (useMono (processor));
        }

        channels = numChannels;
        sampleRate = rate;
        blockSize = samplesPerBlock;
        // The limit is set before `prepareToPlay` and checked after it, so every block afterwards
        // runs on the requested instruction set.
        access.limitInstructionSet (set);
        processor.prepareToPlay (rate, samplesPerBlock);
        // prepareToPlay clears every filter state.
        resetReferences();
        ASSERT_EQ (access.instructionSet(), set);
    }

    // Both banks start again from silent filter state. Without this, any ringing they kept would
    // be compared against a processor that starts from zero, and the first samples would differ.
    void resetReferences()
    {
        reference.reset();
        before.reset();
    }

    /** One block of tone and noise through the processor, beside both banks: every sample of
        the wet sum within float rounding of the double bank, the output within 1e-5 of what
        the double bank's wet sum gives. */
    void playBlock (const juce::MidiBuffer& notes = {})
    {
        // The tone starts at the running sample position, so its phase carries on across blocks
        // instead of jumping at each block edge.
        auto block = makeSine (channels, blockSize, sampleRate, 97.0, 0.35f, (int) position);
        position += blockSize;

        // Adds noise in the range -0.3 to 0.3 from the fixed-seed generator, so every run hears
        // the same input.
        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < blockSize; ++j)
                block.addSample (c, j, 0.6f * (random.nextFloat() - 0.5f));

        // `processBlock` overwrites the block in place. The copy keeps the dry input for the
        // bit-identity check and for the reference mix.
        const auto input = block;
        auto midi = notes;
        processor.processBlock (block, midi);

        // The banks use the node table as it stands after this block. A MIDI note or change
        // applied during the block is therefore part of what they compute.
        const auto snapshot = processor.copyNodes();
        const auto steepness = rawParameter (processor, "steepness");
        const auto filters = filterBlockFor (snapshot, steepness);
        const auto active = (int) std::count (filters.active.begin(), filters.active.end(), true);

        // With no active filter the processor must return the input bit for bit. The banks are not
        // run for such a block.
        if (active == 0)
        {
            ASSERT_TRUE (bitIdentical (block, input)) << "block " << blocksPlayed;
            ++blocksPlayed;
            return;
        }

        // Q is taken from the parameters as the processor now holds them, so a jump set between
        // blocks is followed at once.
        const auto q = KelvarisLumReference::qFor (steepness, rawParameter (processor, "resonance"));
        // The banks read the processor's own filter input. The comparison therefore covers only
        // the filtering, not whatever builds that input.
        const auto* filterInput = access.filterInputBuffer().getArrayOfReadPointers();

        juce::AudioBuffer<double> expectedWet (channels, blockSize);
        // Each bank renews its band-passes from the same snapshot, rate and Q before processing,
        // so any coefficient the processor kept stale shows up as a difference.
        renewBandPasses (reference, processor, snapshot, sampleRate, q);
        reference.process (filters, filterInput, expectedWet.getArrayOfWritePointers(), channels, blockSize);

        juce::AudioBuffer<float> wetBefore (channels, blockSize);
        renewBandPasses (before, processor, snapshot, sampleRate, q);
        before.process (filters, filterInput, wetBefore.getArrayOfWritePointers(), channels, blockSize);

        // The reference output needs the normalisation for this block's count of active filters,
        // the same count that decided which path the block took.
        const auto norm = KelvarisLumReference::normalisationFor (active);

        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < blockSize; ++j)
            {
                const auto expected = expectedWet.getSample (c, j);
                const auto wet = (double) access.wetBuffer().getSample (c, j);
                const auto old = (double) wetBefore.getSample (c, j);
                // These running maxima cover the whole run and are recorded at the end of the
                // test; they do not fail it.
                differences.toDouble = std::max (differences.toDouble, std::abs (wet - expected));
                differences.oldToDouble = std::max (differences.oldToDouble, std::abs (old - expected));
                differences.toOld = std::max (differences.toOld, std::abs (wet - old));
                differences.peak = std::max (differences.peak, std::abs (expected));

                // The bound is absolute below magnitude 1 and relative above it. An expected
                // sample of 3.0 allows 3e-5; one of 0.2 allows 1e-5.
                ASSERT_LE (std::abs (wet - expected), 1.0e-5 * std::max (1.0, std::abs (expected)))
                    << "wet " << wet << " beside " << expected << ", block " << blocksPlayed << ", channel " << c
                    << ", sample " << j;

                // Mixing starts from the double bank's wet sum cast to float, so the check on the
                // next line isolates mixing and limiting from filter rounding.
                const auto output = KelvarisLumReference::mixAndLimit ((float) expected, input.getSample (c, j), norm,
                                                                       rawParameter (processor, "globalGainDb"),
                                                                       rawParameter (processor, "mix"));
                ASSERT_LE (std::abs (block.getSample (c, j) - output), 1.0e-5f)
                    << "output, block " << blocksPlayed << ", channel " << c << ", sample " << j;
            }

        ++blocksPlayed;
    }

    // `access` is declared after `processor`, so it is constructed once the processor exists.
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access { processor };
    ReferenceResonatorBank reference;
    ScalarFilterBank before;
    WetDifferences differences;
    int channels = 2;
    double sampleRate = 48000.0;
    int blockSize = 512;
    // Samples played so far; it keeps the sine continuous from block to block.
    std::int64_t position = 0;
    int blocksPlayed = 0;
    // Fixed seed: the noise, and so every compared sample, repeats from run to run.
    juce::Random random { 21 };
};

// A fresh run and a fresh `wanted` table for each row and instruction set.
class SameSound : public OnEveryInstructionSet<SameSoundCase>
{
protected:
    // Fills slots from the bottom with 440 Hz placeholders until `addNode` returns the target slot
    // or one past it, or the table is full. It then tunes the target slot. Gains cycle through -3
    // to 3 dB: i = 0 gives -3 and i = 7 gives -3 again. A second pass removes every placeholder
    // unless its slot was placed now or is still wanted from before. A count of zero places
    // nothing and removes every unwanted node.
    void placeNodes (const SameSoundCase& row, int count, int firstIndex)
    {
        auto& processor = run.processor;

        for (int i = 0; i < count; ++i)
        {
            const auto slot = slotOf (row.placement, firstIndex + i);

            // All the work is in the condition; the body stays empty.
            while (processor.countActiveNodes() < KelvarisLumAudioProcessor::kMaxNodes && processor.addNode (440.0f, 0.0f) < slot)
            {
            }

            processor.setNode (slot, frequencyOf (row.band, firstIndex + i, row.sampleRate), (float) (i % 7) - 3.0f);
        }

        // Only the placed slots stay.
        for (int slot = 0; slot < KelvarisLumAudioProcessor::kMaxNodes; ++slot)
        {
            bool placed = false;

            for (int i = 0; i < count; ++i)
                placed = placed || slotOf (row.placement, firstIndex + i) == slot;

            // Placed slots are marked wanted, so a later call or change keeps them unless they are
            // cleared from `wanted` first.
            if (! placed && ! wanted[(size_t) slot])
                processor.removeNode (slot);
            else
                wanted[(size_t) slot] = true;
        }
    }

    // Quarter is b divided by a quarter of the run. When the block count is not a multiple of 4 it
    // can reach 4; for example, 235 blocks give quarters of 58 and block 232 gives quarter 4. The
    // last branch of each case therefore handles quarter 3 and any later one.
    void changeBetweenBlocks (const SameSoundCase& row, int quarter, juce::MidiBuffer& midi)
    {
        auto& processor = run.processor;

        switch (row.change)
        {
            case Change::none:
                break;

            case Change::parameterJumps:
                if (quarter == 1)
                {
                    // Steepness crosses 0.5 either way, which changes the stage count. Resonance
                    // is mirrored: 0.55 becomes 0.45 and 1 becomes 0.
                    setParameter (processor, "steepness", row.steepness > 0.5f ? 0.2f : 0.9f);
                    setParameter (processor, "resonance", 1.0f - row.resonance);
                }
                else if (quarter == 2)
                {
                    setParameter (processor, "freqOffsetSemitones", 7.0f);
                    setParameter (processor, "stereoSpreadCents", -40.0f);
                }
                else
                {
                    setParameter (processor, "freqSpread", -0.5f);
                    setParameter (processor, "midiFollow", 1.0f);
                    // The note sits at sample 0 of the next block, so MIDI following retunes from
                    // the start of that block.
                    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 0);
                }
                break;

            case Change::nodesAddedAndRemoved:
                if (quarter == 1)
                {
                    // Removes slots 0, 3, 6 and so on. A slot `removeNode` actually emptied is
                    // dropped from `wanted`; on a table with no nodes nothing is removed.
                    for (int slot = 0; slot < KelvarisLumAudioProcessor::kMaxNodes; slot += 3)
                        if (processor.removeNode (slot))
                            wanted[(size_t) slot] = false;
                }
                else if (quarter == 2)
                {
                    // Adds nodes at 300, 600 and 900 Hz with 1 dB gain. In a row that started with
                    // no nodes, this moves later blocks from the pass-through path to the filter
                    // path.
                    for (int i = 0; i < 3; ++i)
                        processor.addNode (300.0f * (float) (i + 1), 1.0f);
                }
                else
                {
                    // The lowest node moves: every other node's spread follows it.
                    const auto table = processor.copyNodes();

                    // Moves only the first slot holding the lowest frequency, up by half: 40 Hz
                    // becomes 60 Hz in spread rows.
                    for (int slot = 0; slot < KelvarisLumAudioProcessor::kMaxNodes; ++slot)
                        if (table[(size_t) slot].active
                            && table[(size_t) slot].frequencyHz == KelvarisLumAudioProcessor::lowestActiveFrequency (table))
                        {
                            processor.setNode (slot, table[(size_t) slot].frequencyHz * 1.5f, 0.0f);
                            break;
                        }
                }
                break;

            case Change::clear:
                // Clears at quarter 2, then places five nodes for indices 3 to 7. In spread rows
                // these start at about 70.9 Hz. `wanted` is emptied first so no earlier slot
                // survives.
                if (quarter == 2)
                {
                    processor.clearNodes();
                    wanted.fill (false);
                    placeNodes (row, 5, 3);
                    // Clear's reset takes effect at the start of the next block.
                    run.resetReferences();
                }
                break;
        }
    }

    ProcessorBesideReferenceBanks run;
    // Slots that must stay active when `placeNodes` removes placeholders.
    std::array<bool, KelvarisLumAudioProcessor::kMaxNodes> wanted {};
};
} // namespace

// `prepare` comes first because `prepareToPlay` clears every filter state; parameters and nodes
// are set after it.
TEST_P (SameSound, WetSumStaysWithinFloatRoundingOfTheDoubleBank)
{
    const auto& row = this->row();
    const auto set = this->set();

    run.prepare (row.channels, row.sampleRate, row.blockSize, set);
    auto& processor = run.processor;
    setParameter (processor, "steepness", row.steepness);
    setParameter (processor, "resonance", row.resonance);
    setParameter (processor, "stereoSpreadCents", 25.0f);
    setParameter (processor, "freqSpread", 0.2f);
    setParameter (processor, "noise", 0.3f);
    setParameter (processor, "mix", 0.85f);
    setParameter (processor, "globalGainDb", -3.0f);
    placeNodes (row, row.nodes, 0);
    // Any leftover placeholder would make this count exceed the row's node count.
    ASSERT_EQ (processor.countActiveNodes(), row.nodes);

    // At least 8 blocks and otherwise about 4000 samples: 512-sample blocks give 8 blocks, 64 give
    // 62, and blocks of one give 4000.
    const int blocks = std::max (8, 4000 / row.blockSize);

    // A failed ASSERT inside `playBlock` only leaves that call; checking `HasFatalFailure` ends
    // the loop at the first one.
    for (int b = 0; b < blocks && ! HasFatalFailure(); ++b)
    {
        juce::MidiBuffer midi;

        // Blocks are at least 8, so a quarter is at least 2 blocks and the modulo never divides by
        // zero.
        if (b > 0 && b % (blocks / 4) == 0)
            changeBetweenBlocks (row, b / (blocks / 4), midi);

        run.playBlock (midi);
    }

    // What the bank before played, for the record: beside the double bank it differs by its own
    // rounding on steady rows, and by the transient of the direct form after each jump.
    const auto& differences = run.differences;
    // Written as properties of the test result so the sizes of the differences can be read back
    // after a passing run.
    RecordProperty ("wet_peak", figure (differences.peak));
    RecordProperty ("to_double", figure (differences.toDouble));
    RecordProperty ("before_to_double", figure (differences.oldToDouble));
    RecordProperty ("to_before", figure (differences.toOld));
}

// Each row runs once per instruction set, named by the row and the set.
INSTANTIATE_TEST_SUITE_P (Cases, SameSound,
                          ::testing::Combine (::testing::ValuesIn (sameSoundCases), ::testing::ValuesIn (allInstructionSets)),
                          NamedCaseOnInstructionSet());

namespace
{
// One input to change, as a plain function pointer. The captureless lambdas in the table below
// convert to this type.
struct RenewalCase
{
    const char* name;
    void (*change) (ProcessorBesideReferenceBanks& run, juce::MidiBuffer& midi);
};

// Each input the coefficients follow, changed alone between two blocks.
const RenewalCase renewalCases[] {
    { "NodeFrequency", [] (auto& run, auto&) { run.processor.setNode (2, 1234.0f, 0.0f); } },
    { "LowestNodeMovesTheOthers", [] (auto& run, auto&) { run.processor.setNode (0, 160.0f, 0.0f); } },
    { "NodeGain", [] (auto& run, auto&) { run.processor.setNode (1, 450.0f, 9.0f); } },
    { "FreqSpread", [] (auto& run, auto&) { setParameter (run.processor, "freqSpread", -0.6f); } },
    { "FreqOffsetSemitones", [] (auto& run, auto&) { setParameter (run.processor, "freqOffsetSemitones", -5.5f); } },
    { "MidiNote", [] (auto&, auto& midi) { midi.addEvent (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 100), 0); } },
    { "RootNote", [] (auto& run, auto&) { setParameter (run.processor, "rootNote", 4.0f); } },
    { "CenterTarget", [] (auto& run, auto&) { setParameter (run.processor, "centerTarget", 0.0f); } },
    { "MidiFollowOff", [] (auto& run, auto&) { setParameter (run.processor, "midiFollow", 0.0f); } },
    { "StereoSpreadCents", [] (auto& run, auto&) { setParameter (run.processor, "stereoSpreadCents", 61.0f); } },
    { "ResonanceAlone", [] (auto& run, auto&) { setParameter (run.processor, "resonance", 0.9f); } },
    { "SteepnessWithTheStageCount", [] (auto& run, auto&) { setParameter (run.processor, "steepness", 1.0f); } },
    { "SampleRate", [] (auto& run, auto&) { run.prepare (2, 44100.0, 128, run.access.instructionSet()); } },
};

// Prints a renewal row by its name for test names and failure messages.
void PrintTo (const RenewalCase& row, std::ostream* os)
{
    *os << row.name;
}

// Adds nothing to the base fixture; each test builds its own run.
class CoefficientRenewal : public OnEveryInstructionSet<RenewalCase>
{
};
} // namespace

// Coefficients that nothing changed are kept from the block before; a change of any one of
// their inputs must renew them at the next block, as working them out anew every block does.
TEST_P (CoefficientRenewal, FollowsEveryInputAtTheNextBlock)
{
    // Four steady blocks come first, the first carrying note 67 so MIDI following has a note. Then
    // one input changes and four more blocks play. The assertions inside `playBlock` catch any
    // coefficient the processor failed to renew, because the reference banks renew theirs from the
    // snapshot every block.
    const auto& row = this->row();
    const auto set = this->set();

    ProcessorBesideReferenceBanks run;
    run.prepare (2, 48000.0, 128, set);
    setParameter (run.processor, "steepness", 0.55f);
    setParameter (run.processor, "freqSpread", 0.3f);
    setParameter (run.processor, "stereoSpreadCents", 20.0f);
    setParameter (run.processor, "midiFollow", 1.0f);

    // Nodes come from `addNode`, so they fill the lowest slots; the cases that set slots 0, 1 and
    // 2 rely on this.
    for (auto hz : { 110.0f, 450.0f, 900.0f, 2500.0f })
        run.processor.addNode (hz, 0.0f);

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
    run.playBlock (note);

    for (int b = 0; b < 3; ++b)
        run.playBlock();

    juce::MidiBuffer midi;
    // The sample-rate case calls `prepare` again, which also resets both banks, because
    // `prepareToPlay` clears the processor's filters.
    row.change (run, midi);
    run.playBlock (midi);

    for (int b = 0; b < 3; ++b)
        run.playBlock();
}

INSTANTIATE_TEST_SUITE_P (Inputs, CoefficientRenewal,
                          ::testing::Combine (::testing::ValuesIn (renewalCases), ::testing::ValuesIn (allInstructionSets)),
                          NamedCaseOnInstructionSet());
