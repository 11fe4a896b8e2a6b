#include <benchmark/benchmark.h>

#include "clap/ClapPlugin.h"
#include "clap/ClapState.h"
#include "clap/ClapTestHost.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlockReader.h"
#include "vst3fixture/Vst3PlugIn.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

/* Restoring a state block through the processor, through the CLAP layer's state load and through
   the built VST3's component and controller (as a host of its own loads a preset, without the
   framework's VST3 hosting and its own handling of the bytes), and the CLAP layer's reading of
   the host's stream alone: the largest blocks of one class each (or
   the one a fault was found with) beside a block the effect saves, restored in the same
   iteration, so that a restore costing more than linear time shows in the ratio. */
namespace
{
constexpr std::size_t largestBlock = KelvarisLum::maxStateBlockBytes;

juce::MemoryBlock blockAround (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock savedBlock()
{
    KelvarisLumAudioProcessor processor;
    processor.addNode (220.0f, -3.0f);
    processor.addNode (880.0f, 4.5f);
    processor.addNode (3300.0f, -9.0f);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::string savedText()
{
    const auto saved = savedBlock();
    return std::string (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);
}

std::string repeatedToFill (const std::string& piece, std::size_t room)
{
    std::string text;
    text.reserve (room);

    while (text.size() + piece.size() <= room)
        text += piece;

    return text;
}

// The saved state's text with one more root attribute whose value holds `piece` repeated to
// fill a block of `blockBytes`, after a first attribute of `leading` if there is one.
juce::MemoryBlock savedWithRootValue (const std::string& piece, std::size_t blockBytes, const std::string& leading = {})
{
    auto text = savedText();
    const auto at = text.find ("<PARAMETERS") + std::strlen ("<PARAMETERS");
    const auto first = leading.empty() ? std::string() : " first=\"" + leading + "\"";
    const std::string before = " note=\"", after = "\"";
    const auto room = blockBytes - 9 - text.size() - first.size() - before.size() - after.size();
    return blockAround (text.insert (at, first + before + repeatedToFill (piece, room) + after));
}

// The same, with `piece` as text just inside the root.
juce::MemoryBlock savedWithRootText (const std::string& piece, std::size_t blockBytes)
{
    auto text = savedText();
    const auto at = text.find ('>', text.find ("<PARAMETERS")) + 1;
    return blockAround (text.insert (at, repeatedToFill (piece, blockBytes - 9 - text.size())));
}

enum Block
{
    saved,
    costliestReferencesInASmallBlock,
    referencesInOneValue,
    referencesInOneValueAtTheCap,
    plainValueAtTheCap,
    costliestReferencesAtTheCap,
    referencesInTextAtTheCap,
    commentsAtTheCap
};

const juce::MemoryBlock& blockFor (int kind)
{
    static const juce::MemoryBlock blocks[] = {
        savedBlock(),
        // As many references in one value as the shape check lets through in a small block.
        savedWithRootValue ("&amp;", 3900),
        // 640,000 references in 3.2 MB.
        savedWithRootValue ("&amp;", 640000 * 5 + 2048),
        savedWithRootValue ("&amp;", largestBlock),
        savedWithRootValue ("abcd", largestBlock),
        // As many references in one value as the shape check lets through beside the rest.
        savedWithRootValue ("abcd", largestBlock, repeatedToFill ("&amp;", 2600 * 5)),
        savedWithRootText ("&amp;", largestBlock),
        savedWithRootText ("<!--c-->", largestBlock),
    };

    return blocks[kind];
}

const char* const blockNames[] = {
    "saved", "costliest references in a small block", "640k references in one value", "references in one value at the cap", "plain value at the cap",
    "costliest references at the cap", "references in text at the cap", "comments at the cap",
};

using Clock = std::chrono::steady_clock;

/** Times `loadBlock` of the benchmark's block beside `loadSaved` of the saved one in every
    iteration (two instances, so that neither restore replaces what the other left): the time
    reported is the block's, `ratio_to_saved` its time over the saved block's. `prepare` makes,
    untimed, what a load takes (the host's stream, for the CLAP layer). */
template <typename Prepare, typename LoadSaved, typename LoadBlock>
void timeBesideTheSavedBlock (benchmark::State& state, Prepare prepare, LoadSaved loadSaved, LoadBlock loadBlock)
{
    const auto& block = blockFor ((int) state.range (0));
    const auto& small = blockFor (saved);
    Clock::duration blockTime {}, savedTime {};
    auto accepted = false;

    for (auto _ : state)
    {
        auto forSaved = prepare (small);
        auto forBlock = prepare (block);

        const auto start = Clock::now();
        loadSaved (forSaved);
        const auto between = Clock::now();
        accepted = loadBlock (forBlock);
        const auto end = Clock::now();

        savedTime += between - start;
        blockTime += end - between;
        state.SetIterationTime (std::chrono::duration<double> (end - between).count());
    }

    state.SetLabel (blockNames[state.range (0)]);
    state.counters["block_bytes"] = (double) block.getSize();
    state.counters["ok"] = accepted ? 1.0 : 0.0;
    state.counters["ratio_to_saved"] = std::chrono::duration<double> (blockTime) / std::chrono::duration<double> (savedTime);
}

const juce::MemoryBlock* unchanged (const juce::MemoryBlock& block)
{
    return &block;
}

void processorRestore (benchmark::State& state)
{
    KelvarisLumAudioProcessor forSaved, forBlock;
    const auto restoreInto = [] (KelvarisLumAudioProcessor& processor)
    { return [&processor] (const juce::MemoryBlock* block) { return processor.restoreState (block->getData(), (int) block->getSize()); }; };

    timeBesideTheSavedBlock (state, unchanged, restoreInto (forSaved), restoreInto (forBlock));
}

// The host's stream holds the bytes before it hands them over.
std::unique_ptr<ClapTest::MemoryStreams> streamOf (const juce::MemoryBlock& block)
{
    auto stream = std::make_unique<ClapTest::MemoryStreams>();
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    stream->data.assign (bytes, bytes + block.getSize());
    return stream;
}

/** A plug-in instance of the CLAP layer with its state extension. */
struct ClapInstance
{
    ClapInstance() : plugin (KelvarisLum::Clap::Plugin::create (*host.get()))
    {
        if (plugin != nullptr && plugin->init (plugin))
            stateExtension = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
    }

    ~ClapInstance()
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    bool load (const std::unique_ptr<ClapTest::MemoryStreams>& stream) const { return stateExtension->load (plugin, &stream->in); }

    ClapTest::Host host;
    const clap_plugin_t* plugin;
    const clap_plugin_state_t* stateExtension = nullptr;
};

void clapStateLoad (benchmark::State& state)
{
    const ClapInstance forSaved, forBlock;

    if (forSaved.stateExtension == nullptr || forBlock.stateExtension == nullptr)
    {
        state.SkipWithError ("the plug-in does not start");
        return;
    }

    const auto loadInto = [] (const ClapInstance& instance)
    { return [&instance] (const std::unique_ptr<ClapTest::MemoryStreams>& stream) { return instance.load (stream); }; };

    timeBesideTheSavedBlock (state, streamOf, loadInto (forSaved), loadInto (forBlock));
}

// Only the reading of the host's stream that every load begins with: the floor of a load.
void clapStreamRead (benchmark::State& state)
{
    const auto read = [] (const std::unique_ptr<ClapTest::MemoryStreams>& stream)
    {
        juce::MemoryBlock copy;
        const auto whole = KelvarisLum::Clap::readWholeStream (stream->in, copy);
        benchmark::DoNotOptimize (copy.getData());
        return whole;
    };

    timeBesideTheSavedBlock (state, streamOf, read, read);
}

void vst3StateLoad (benchmark::State& state)
{
    static Vst3Fixture::Module module (KELVARIS_VST3_BUNDLE);
    Vst3Fixture::HostApplication host;

    if (! module.isLoaded())
    {
        state.SkipWithError (module.getError().c_str());
        return;
    }

    Vst3Fixture::PlugIn forSaved (module, host), forBlock (module, host);

    if (! forSaved.isReady() || ! forBlock.isReady())
    {
        state.SkipWithError ("the plug-in does not start");
        return;
    }

    const auto bytesOf = [] (const juce::MemoryBlock& block)
    { return std::vector<char> (static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + block.getSize()); };
    const auto loadInto = [] (Vst3Fixture::PlugIn& plugIn)
    { return [&plugIn] (const std::vector<char>& bytes) { return plugIn.loadState (bytes); }; };

    timeBesideTheSavedBlock (state, bytesOf, loadInto (forSaved), loadInto (forBlock));
}

void everyBlock (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName ("block");

    for (int kind = saved; kind <= commentsAtTheCap; ++kind)
        benchmark->Arg (kind);
}
} // namespace

BENCHMARK (processorRestore)->Apply (everyBlock)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (clapStateLoad)->Apply (everyBlock)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (vst3StateLoad)->Apply (everyBlock)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (clapStreamRead)->Apply (everyBlock)->UseManualTime()->Unit (benchmark::kMicrosecond);
