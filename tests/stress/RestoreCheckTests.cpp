// The stress runs judge each restore by what the processor saves afterwards; these tests show
// that the judgement tells a whole restore from a half one.

#include <gtest/gtest.h>

#include "OfferedStates.h"

using namespace KelvarisLumStress;

namespace
{
// Every processor here uses this one rate, so their saved states can be compared.
constexpr double rate = 48000.0;

std::vector<OfferedState> offers()
{
    // A fixed seed gives the same offers on every run.
    juce::Random random (1234);
    return makeOfferedStates (rate, random);
}

juce::MemoryBlock newProcessorState()
{
    Processor processor;
    processor.prepareToPlay (rate, 256);
    return savedState (processor);
}

/** A processor that took the parameters of one state and kept the nodes of another. */
juce::MemoryBlock parametersOfOneNodesOfAnother (const juce::MemoryBlock& parameterSource, const juce::MemoryBlock& nodeSource)
{
    Processor processor, source;
    processor.prepareToPlay (rate, 256);
    source.prepareToPlay (rate, 256);
    // Loads nodeSource fully, so the processor starts with that state's nodes and parameters.
    restore (processor, nodeSource);
    restore (source, parameterSource);

    // Overwrites every parameter with the normalised value from parameterSource, leaving
    // nodeSource's nodes in place.
    for (auto* id : parameterIds)
        processor.parameters.getParameter (id)->setValueNotifyingHost (source.parameters.getParameter (id)->getValue());

    return savedState (processor);
}
} // namespace

TEST (StressRestoreCheck, EveryOfferIsWhatItSaysItIs)
{
    const auto fresh = newProcessorState();
    const auto all = offers();

    for (const auto& offer : all)
    {
        Processor processor;
        processor.prepareToPlay (rate, 256);
        restore (processor, offer.block);
        // A valid offer must change what a fresh processor saves, and a damaged one must leave it
        // equal to the fresh save.
        const auto changed = ! (SavedContent::of (savedState (processor)) == SavedContent::of (fresh));
        EXPECT_EQ (changed, ! offer.whole.isEmpty()) << offer.name;
    }

    // Every pair of valid offers must differ, or isWholeOutcome could not tell one restore from
    // the other.
    for (size_t a = 0; a < all.size(); ++a)
    {
        for (size_t b = a + 1; b < all.size(); ++b)
        {
            if (! all[a].whole.isEmpty() && ! all[b].whole.isEmpty())
            {
                EXPECT_FALSE (SavedContent::of (all[a].whole) == SavedContent::of (all[b].whole))
                    << all[a].name << " and " << all[b].name;
            }
        }
    }
}

TEST (StressRestoreCheck, TellsAWholeRestoreFromAHalfOne)
{
    const auto all = offers();
    // The first four offers are valid saves of random states, so all[0] serves as before and
    // all[1] as a different valid offer.
    const auto& before = all[0].whole;
    const auto& offer = all[1];
    // The last offer is added with valid false, so its whole is empty, as the assertion below
    // checks.
    const auto& damaged = all.back();
    ASSERT_FALSE (offer.whole.isEmpty());
    ASSERT_TRUE (damaged.whole.isEmpty());

    EXPECT_TRUE (isWholeOutcome (offer, before, offer.whole));
    EXPECT_TRUE (isWholeOutcome (damaged, before, before));

    // Both mixes join one state's parameters with another's nodes and must match neither whole
    // outcome.
    EXPECT_FALSE (isWholeOutcome (offer, before, parametersOfOneNodesOfAnother (offer.block, all[0].block)));
    EXPECT_FALSE (isWholeOutcome (offer, before, parametersOfOneNodesOfAnother (all[0].block, offer.block)));
    EXPECT_FALSE (isWholeOutcome (offer, before, before)) << "a valid state that was refused";
    EXPECT_FALSE (isWholeOutcome (damaged, before, offer.whole)) << "a damaged state that was taken";
}
