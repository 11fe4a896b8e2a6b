#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The two entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

/** The libFuzzer targets' seeds: valid inputs the project makes itself, written into the corpus
    folder before libFuzzer reads it. */
namespace KelvarisLumFuzz
{
/** The corpus folder libFuzzer was given (its first argument that is no option), or none. */
inline juce::File corpusFolder (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            return juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);

    return {};
}

/** Fills a corpus folder that is missing or empty with the seeds; a folder that holds inputs
    already (seeds and what earlier runs found) is left as it is. */
inline void seedEmptyCorpus (int argc, char** argv, const std::vector<juce::MemoryBlock>& seeds)
{
    const auto folder = corpusFolder (argc, argv);

    if (folder == juce::File() || (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles) > 0))
        return;

    folder.createDirectory();

    for (size_t i = 0; i < seeds.size(); ++i)
        folder.getChildFile ("seed-" + juce::String ((int) i)).replaceWithData (seeds[i].getData(), seeds[i].getSize());
}

/** The same, with seeds that are costly to make: made only when the folder needs them. */
inline void seedEmptyCorpus (int argc, char** argv, const std::function<std::vector<juce::MemoryBlock>()>& makeSeeds)
{
    const auto folder = corpusFolder (argc, argv);

    if (folder != juce::File() && ! (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles) > 0))
        seedEmptyCorpus (argc, argv, makeSeeds());
}

inline juce::MemoryBlock blockOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace KelvarisLumFuzz
