// Both Linux plug-ins in one host process, the way a host that scans and runs VST3 and CLAP
// side by side has them. This test links no framework code of its own: whatever either
// library exports would be visible to the other.

#include <gtest/gtest.h>

#include "../ClapTestHost.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace Steinberg::Vst
{
// DEF_CLASS_IID defines the interface IDs for IComponent and IAudioProcessor in this test binary,
// because createComponent uses their iid values when asking the VST3 library for these interfaces.
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
} // namespace Steinberg::Vst

namespace
{
using namespace Steinberg;

// Returns everything the shell command prints on stdout. If popen fails, the result is an empty
// string. pclose is the unique_ptr deleter, so the pipe is closed on every return path.
std::string runCommand (const std::string& command)
{
    std::string output;
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen (command.c_str(), "r"), pclose);

    if (pipe == nullptr)
        return output;

    char buffer[4096];

    // fgets reads at most 4095 characters per call. A longer line arrives in several pieces, which
    // are appended in order, so the output is unchanged.
    while (fgets (buffer, sizeof (buffer), pipe.get()) != nullptr)
        output += buffer;

    return output;
}

// Lists the demangled (-C) dynamic symbols that the library defines, parsed line by line from nm
// output. An empty result means nm printed nothing, and the tests assert against that.
std::vector<std::string> exportedSymbols (const char* path)
{
    std::vector<std::string> names;
    const auto listing = runCommand (std::string ("nm -DC --defined-only '") + path + "'");
    size_t start = 0;

    while (start < listing.size())
    {
        const auto end = listing.find ('\n', start);
        const auto line = listing.substr (start, end - start);
        // "address type name": the name is everything after the second space.
        const auto second = line.find (' ', line.find (' ') + 1);

        if (second != std::string::npos)
            names.push_back (line.substr (second + 1));

        // For a last line with no trailing newline, end is npos: substr takes the rest and start
        // jumps to the end.
        start = end == std::string::npos ? listing.size() : end + 1;
    }

    return names;
}

// A deterministic stereo test signal: a sine of amplitude 0.5 whose phase depends on sample
// position and channel. Equal positions give both plug-ins identical input. Channel 1, sample 0
// gives 0.5·sin(1) ≈ 0.42.
float signalAt (uint32_t channel, uint64_t sample)
{
    return 0.5f * std::sin (0.02f * (float) sample + (float) channel);
}

/** The VST3 library and its audio component, driven through the VST3 interfaces. */
class Vst3Plugin
{
public:
    // RTLD_LOCAL keeps the VST3 library's symbols out of the global lookup scope. Any failure
    // leaves factory null, and the test checks for that. entered records that ModuleEntry
    // succeeded, so ModuleExit is owed.
    Vst3Plugin()
    {
        handle = dlopen (KELVARIS_VST3_PATH, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        using ModuleEntryFunction = bool (*) (void*);
        using FactoryFunction = IPluginFactory* (*) ();
        auto moduleEntry = reinterpret_cast<ModuleEntryFunction> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));

        if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (handle))
            return;

        entered = true;
        factory = getFactory();
    }

    // Undoes setup in reverse: processing off, then the component is deactivated, terminated and
    // released, then the factory is released. ModuleExit is called only if ModuleEntry returned
    // true.
    ~Vst3Plugin()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            processor->release();
        }

        if (component != nullptr)
        {
            component->setActive (false);
            component->terminate();
            component->release();
        }

        if (factory != nullptr)
            factory->release();

        if (entered)
            if (auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                moduleExit();
    }

    // Uses the first class whose category is the audio effect class and initialises it with no
    // host context. It then gets the audio processor, enables input and output bus 0, and sets up,
    // activates and starts processing. It returns false if there is no such class or any step
    // fails. Whatever was already obtained stays in the members, for the destructor to release.
    bool createComponent (double sampleRate, int32 maxFrames)
    {
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info {};

            if (factory->getClassInfo (i, &info) != kResultOk || std::string (info.category) != kVstAudioEffectClass)
                continue;

            if (factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) != kResultOk)
                return false;

            if (component->initialize (nullptr) != kResultOk)
                return false;

            if (component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk)
                return false;

            // Hosts switch on the buses they connect.
            if (component->activateBus (Vst::kAudio, Vst::kInput, 0, true) != kResultOk
                || component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk)
                return false;

            // Realtime mode, 32-bit float samples, maximum block size, sample rate.
            // setupProcessing must come before setActive, and setActive before setProcessing,
            // following the VST3 component lifecycle.
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxFrames, sampleRate };
            return processor->setupProcessing (setup) == kResultOk && component->setActive (true) == kResultOk
                && processor->setProcessing (true) == kResultOk;
        }

        return false;
    }

    // Runs one block as a single stereo input bus and a single stereo output bus, with no events
    // or parameter changes. createComponent must have succeeded first, because processor is
    // dereferenced.
    bool process (float** inputs, float** outputs, int32 frames)
    {
        Vst::AudioBusBuffers in {}, out {};
        in.numChannels = 2;
        in.channelBuffers32 = inputs;
        out.numChannels = 2;
        out.channelBuffers32 = outputs;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        return processor->process (data) == kResultOk;
    }

    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
};

/** Runs a CLAP instance over a fixed programme of blocks and parameter changes. */
std::vector<float> runClap (const ClapTest::Instance& instance, int blocks, const std::function<void()>& betweenBlocks)
{
    // Every block has 256 frames. For 8 blocks the result holds 8·2·256 = 4096 floats, block by
    // block, with channel 0 then channel 1 inside each block.
    constexpr uint32_t frames = 256;
    std::vector<float> result;
    uint64_t position = 0;

    for (int b = 0; b < blocks; ++b)
    {
        ClapTest::Audio audio (2, frames, false);

        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                audio.in (c)[i] = signalAt (c, position + i);

        ClapTest::InputEvents events;

        // "Output" changes to 9.0 at the first sample of block 2, and "Mix" to 0.25 in block 4.
        // The comparison therefore covers output after parameter changes, not only at default
        // settings.
        if (b == 2)
            events.add (ClapTest::paramValueEvent (0, instance.paramId ("Output"), 9.0));

        if (b == 4)
            events.add (ClapTest::paramValueEvent (0, instance.paramId ("Mix"), 0.25));

        ClapTest::OutputEvents out;
        auto data = audio.processData (frames, events, out);

        // Any status other than CONTINUE yields an empty vector, which callers assert against.
        if (instance.plugin->process (instance.plugin, &data) != CLAP_PROCESS_CONTINUE)
            return {};

        for (uint32_t c = 0; c < 2; ++c)
            result.insert (result.end(), audio.out (c), audio.out (c) + frames);

        position += frames;
        // The hook runs after each block, on the same thread. It lets the second test run one VST3
        // block after each CLAP block.
        betweenBlocks();
    }

    return result;
}

/** A state block in the processor's format with one node, written by hand. */
std::vector<unsigned char> stateWithOneNode()
{
    // The block is four fixed header bytes, then the XML length as four little-endian bytes, then
    // the XML, then a terminating zero byte that the length does not count.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS selectedNode=\"0\">"
                            "<Nodes><Node index=\"0\" frequencyHz=\"440.0\" gainDb=\"0.0\"/></Nodes></PARAMETERS>";
    std::vector<unsigned char> block { 0x56, 0x43, 0x32, 0x21 };
    const auto length = (uint32_t) xml.size();

    // Shifts by 0, 8, 16 and 24 write the least significant byte first, whatever the host's byte
    // order. A length of 300 becomes 0x2C, 0x01, 0x00, 0x00.
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back ((unsigned char) (length >> shift));

    block.insert (block.end(), xml.begin(), xml.end());
    block.push_back (0);
    return block;
}

// Both CLAP runs load the same one-node state through the state extension before starting, so
// their outputs are comparable.
void loadState (const ClapTest::Instance& instance)
{
    ClapTest::MemoryStreams stream;
    stream.data = stateWithOneNode();
    instance.extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (instance.plugin, &stream.in);
}
} // namespace

// For each library, nm must list symbols and the listed entry points must be present. No exported
// name may contain the framework or plug-in namespaces, because in one process either library's
// exports would be visible to the other.
TEST (FormatsTogether, NeitherLibraryExportsTheFramework)
{
    struct Row
    {
        const char* name;
        const char* path;
        std::vector<std::string> required;
    };

    for (const auto& row : { Row { "CLAP", KELVARIS_CLAP_PATH, { "clap_entry" } },
                             Row { "VST3", KELVARIS_VST3_PATH, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } } })
    {
        const auto symbols = exportedSymbols (row.path);
        ASSERT_FALSE (symbols.empty()) << row.name << ": nm found no symbols";

        for (const auto& required : row.required)
            EXPECT_NE (std::find (symbols.begin(), symbols.end(), required), symbols.end()) << row.name << " " << required;

        for (const auto& symbol : symbols)
        {
            EXPECT_EQ (symbol.find ("juce::"), std::string::npos) << row.name << " exports " << symbol;
            EXPECT_EQ (symbol.find ("Steinberg::"), std::string::npos) << row.name << " exports " << symbol;
            EXPECT_EQ (symbol.find ("KelvarisLum::"), std::string::npos) << row.name << " exports " << symbol;
        }
    }

    // Both export the embedded description's accessor, and the CLAP library nothing else
    // but its entry.
    const auto clapSymbols = exportedSymbols (KELVARIS_CLAP_PATH);

    // rfind(prefix, 0) == 0 is a starts-with test. Here it allows only clap_entry and names
    // beginning with KelvarisLumGuiData::.
    for (const auto& symbol : clapSymbols)
        EXPECT_TRUE (symbol == "clap_entry" || symbol.rfind ("KelvarisLumGuiData::", 0) == 0) << symbol;

    for (const auto* path : { KELVARIS_CLAP_PATH, KELVARIS_VST3_PATH })
    {
        const auto symbols = exportedSymbols (path);

        // Entries ending in "(" match functions by prefix, whatever their demangled parameters.
        // The other entries are prefixes of data symbols. Each must be found in both libraries.
        for (const std::string name : { "getNamedResource(", "getNamedResourceOriginalFilename(", "namedResourceList",
                                        "originalFilenames", "kelvarislum_gui_json" })
        {
            const auto wanted = "KelvarisLumGuiData::" + name;
            const auto found = std::any_of (symbols.begin(), symbols.end(), [&] (const std::string& symbol)
                                            { return symbol.rfind (wanted, 0) == 0; });
            EXPECT_TRUE (found) << path << " does not export " << wanted;
        }
    }
}

TEST (FormatsTogether, BothRunInOneProcessWithoutTouchingEachOther)
{
    ClapTest::Entry entry;
    ClapTest::Host host;
    // The first instance lives in its own scope and is destroyed before the VST3 library is
    // loaded, so the reference output is taken with only the CLAP library present.
    ASSERT_TRUE (entry.initialised);

    // The CLAP plug-in alone first: the output every later run must reproduce.
    std::vector<float> alone;
    {
        ClapTest::Instance instance (entry, host);
        ASSERT_TRUE (instance.init());
        loadState (instance);
        ASSERT_TRUE (instance.start (48000.0, 256));
        alone = runClap (instance, 8, [] {});
        ASSERT_FALSE (alone.empty());
    }

    // Now the VST3 library joins the process, with its own copy of the framework.
    Vst3Plugin vst3;
    // On a failed dlopen, dlerror gives the loader's reason.
    ASSERT_NE (vst3.handle, nullptr) << dlerror();
    ASSERT_NE (vst3.factory, nullptr);
    PFactoryInfo factoryInfo {};
    ASSERT_EQ (vst3.factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Kelvaris-Music");
    ASSERT_EQ (vst3.factory->countClasses(), 2);

    for (int32 i = 0; i < 2; ++i)
    {
        PClassInfo info {};
        ASSERT_EQ (vst3.factory->getClassInfo (i, &info), kResultOk);
        EXPECT_STREQ (info.name, "Kelvaris-LUM");
    }

    ASSERT_TRUE (vst3.createComponent (48000.0, 256));

    // Blocks of both, interleaved: the CLAP output is the same as alone, the VST3 effect
    // (no nodes: it passes audio through) keeps passing it through.
    ClapTest::Instance instance (entry, host);
    ASSERT_TRUE (instance.init());
    loadState (instance);
    ASSERT_TRUE (instance.start (48000.0, 256));

    // These per-channel 256-frame buffers are reused for every block. The lambda overwrites all
    // input samples before each process call.
    std::vector<float> vstIn[2], vstOut[2];

    for (auto& c : vstIn)
        c.resize (256);

    for (auto& c : vstOut)
        c.resize (256);

    // position advances by 256 after each block, as runClap's own position does. VST3 block n
    // therefore gets the same samples as CLAP block n.
    uint64_t position = 0;
    bool vstOk = true;
    double vstWorst = 0.0;

    const auto together = runClap (instance, 8, [&]
    {
        float* in[2] = { vstIn[0].data(), vstIn[1].data() };
        float* out[2] = { vstOut[0].data(), vstOut[1].data() };

        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < 256; ++i)
                vstIn[c][i] = signalAt (c, position + i);

        // Once a call fails, the short-circuit skips all later VST3 process calls.
        vstOk = vstOk && vst3.process (in, out, 256);

        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < 256; ++i)
                vstWorst = std::max (vstWorst, (double) std::abs (vstOut[c][i] - vstIn[c][i]));

        position += 256;
    });

    EXPECT_TRUE (vstOk);
    EXPECT_EQ (vstWorst, 0.0) << "the VST3 effect heard the CLAP plug-in's settings";
    ASSERT_EQ (together.size(), alone.size());
    // Vector equality compares every float exactly, so any difference in any sample fails the
    // test.
    EXPECT_EQ (together, alone) << "the CLAP output changed with the VST3 library in the process";
}
