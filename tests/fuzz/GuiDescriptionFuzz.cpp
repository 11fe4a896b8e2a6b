// libFuzzer: any text through the GUI description loader. It must never crash or hang, and a
// load that fails says why.

#include "FuzzCorpus.h"
#include "gui/GuiConfig.h"
#include "resources/KelvarisLumGuiData.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// The embedded description with one more object of this many members: the class of text on
// which the framework's parser takes time with the square of the size (it looks each new name
// up among its object's names), so that a fuzzer starts within reach of it. Kept below the
// 1 MiB at which libFuzzer cuts its inputs.
juce::MemoryBlock withManyMembers (const juce::String& description, int members)
{
    juce::MemoryOutputStream text;
    text << "{\"notes\": {";

    for (int i = 0; i < members; ++i)
        text << (i > 0 ? ", \"" : "\"") << "n" << i << "\": " << i;

    text << "}, " << description.fromFirstOccurrenceOf ("{", false, false);
    return text.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    const juce::MemoryBlock embedded (KelvarisLumGuiData::kelvarislum_gui_json, (size_t) KelvarisLumGuiData::kelvarislum_gui_jsonSize);
    KelvarisLumFuzz::seedEmptyCorpus (*argc, *argv,
                                      { embedded, KelvarisLumFuzz::blockOf ("{}"), withManyMembers (embedded.toString(), 60000) });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Each byte one character: every input is a text the loader can be handed.
    std::vector<juce::juce_wchar> characters (data, data + size);
    characters.push_back (0);
    const juce::String text (juce::CharPointer_UTF32 (characters.data()));

    const auto result = KelvarisLum::GuiConfig::loadFromJson (text);

    if (! result.ok && result.error.isEmpty())
    {
        std::fprintf (stderr, "a failed load without an error text\n");
        std::abort();
    }

    return 0;
}
