// libFuzzer: any text through the GUI description loader. It must never crash or hang, and a
// load that fails says why.

#include "FuzzCorpus.h"
#include "gui/GuiConfig.h"
#include "resources/KelvarisLumGuiData.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    const juce::MemoryBlock embedded (KelvarisLumGuiData::kelvarislum_gui_json, (size_t) KelvarisLumGuiData::kelvarislum_gui_jsonSize);
    KelvarisLumFuzz::seedEmptyCorpus (*argc, *argv, { embedded, KelvarisLumFuzz::blockOf ("{}") });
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
