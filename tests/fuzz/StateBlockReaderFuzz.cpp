// libFuzzer: any bytes as a state block, through the reader every loader uses. What it
// accepts, written out again by the framework, must still have the checked shape: a state taken
// once must never save into one that is refused.

#include "StateSeeds.h"
#include "processor/StateBlockReader.h"
#include "processor/XmlShape.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
const juce::StringArray& parameterIds()
{
    static const auto ids = KelvarisLum::parameterIdsOf (KelvarisLumAudioProcessor());
    return ids;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    KelvarisLumFuzz::seedEmptyCorpus (*argc, *argv, KelvarisLumFuzz::savedStateBlocks());
    parameterIds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    if (auto root = KelvarisLum::readStateBlock (data, (int) size, parameterIds()))
    {
        // The framework's single-line writer fails on mixed text and elements (the restore drops
        // the text before anything is written); its multi-line one does not.
        const auto text = root->toString();

        if (! KelvarisLum::hasSavedXmlShape (text.toRawUTF8(), text.getNumBytesAsUTF8(), KelvarisLum::stateTreeType))
        {
            std::fprintf (stderr, "accepted, but written again it is refused:\n%s\n", text.toRawUTF8());
            std::abort();
        }
    }

    return 0;
}
