// libFuzzer: any bytes as a state block, through the reader every loader uses and the
// processor's restore. A block refused changes nothing; a block taken saves into one that is
// taken again and restores the same state. What the reader accepts, written out again by the
// framework, must still have the checked shape.

#include "StateSeeds.h"
#include "processor/StateBlockReader.h"
#include "processor/XmlShape.h"
#include "support/StateBlocks.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
[[noreturn]] void fail (const char* what, const juce::String& text = {})
{
    std::fprintf (stderr, "%s\n%s\n", what, text.toRawUTF8());
    std::abort();
}

juce::MemoryBlock saveOf (KelvarisLumAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Two processors: the one each input is restored into, far from its defaults before every
    input, and one that the saved state is restored into. */
struct Processors
{
    Processors()
    {
        const auto seeds = KelvarisLumFuzz::savedStateBlocks();
        start = seeds[1];
        other = seeds[2];
        ids = KelvarisLum::parameterIdsOf (restored);
    }

    KelvarisLumAudioProcessor restored, again;
    juce::MemoryBlock start, other;
    juce::StringArray ids;
};

Processors& processors()
{
    static Processors instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    KelvarisLumFuzz::seedEmptyCorpus (*argc, *argv, KelvarisLumFuzz::stateSeeds());
    processors();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = processors();

    if (auto root = KelvarisLum::readStateBlock (data, (int) size, p.ids))
    {
        // The framework's single-line writer fails on mixed text and elements (the restore drops
        // the text before anything is written); its multi-line one does not.
        const auto text = root->toString();

        if (! KelvarisLum::hasSavedXmlShape (text.toRawUTF8(), text.getNumBytesAsUTF8(), KelvarisLum::stateTreeType))
            fail ("accepted, but written again by the framework it is refused:", text);
    }

    p.restored.setStateInformation (p.start.getData(), (int) p.start.getSize());
    const auto before = saveOf (p.restored);

    if (! p.restored.restoreState (data, (int) size))
    {
        if (saveOf (p.restored) != before)
            fail ("a refused block changed the state");

        return 0;
    }

    // Restored into another processor, the saved state gives the same values; restored into the
    // same one, it is saved again byte for byte (which values a save spells out depends on what
    // the processor held before).
    const auto saved = saveOf (p.restored);
    p.again.setStateInformation (p.other.getData(), (int) p.other.getSize());

    if (! p.again.restoreState (saved.getData(), (int) saved.getSize()))
        fail ("a state taken once saved into one that is refused:", saved.toString());

    using KelvarisLumTesting::ProcessorSnapshot;

    if (! (ProcessorSnapshot::of (p.again) == ProcessorSnapshot::of (p.restored)))
        fail ("a state taken once saved into one that restores another:", saved.toString());

    if (! p.restored.restoreState (saved.getData(), (int) saved.getSize()) || saveOf (p.restored) != saved)
        fail ("a state taken once, saved and restored, saves into another:", saved.toString());

    return 0;
}
