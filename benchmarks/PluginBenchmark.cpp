#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/StateBlock.h"

/* The effect as a host meets it: the built VST3 bundle loaded through the framework's VST3
   hosting, its processBlock and its state restore timed. With KELVARIS_COMPARE_VST3 set to another build's bundle
   (for example an older release), both run side by side on the same input in one run. */
namespace
{
using Clock = std::chrono::steady_clock;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundle, double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, juce::File (bundle).getFullPathName());

    if (descriptions.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*descriptions.getFirst(), sampleRate, blockSize, error);
}

/** Stereo, the given stages and nodes spread over the spectrum, as the processor benchmark plays. */
void configure (juce::AudioPluginInstance& instance, int stages, int nodes, double sampleRate, int blockSize)
{
    const char* steepnessForStages[] { "0", "0", "0.3", "0.55", "1" };
    auto values = StateBlock::defaultParameterValues();
    values.set ("steepness", steepnessForStages[stages]);
    values.set ("stereoSpreadCents", "20");
    values.set ("freqSpread", "0.2");

    std::vector<StateBlock::NodeEntry> entries;

    for (int i = 0; i < nodes; ++i)
        entries.push_back ({ i, 55.0 * std::pow (1.2, (double) i), (double) (i % 7) - 3.0 });

    const auto state = StateBlock::vst3HostState (StateBlock::wrap (StateBlock::effectState (values, entries, 0)));
    instance.setStateInformation (state.getData(), (int) state.getSize());
    instance.prepareToPlay (sampleRate, blockSize);
}

/** Arguments: sample rate, block size, stages; 32 stereo nodes. */
void pluginProcessBlock (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto stages = (int) state.range (2);

    auto ours = loadPlugin (KELVARIS_VST3_BUNDLE, sampleRate, blockSize);
    const auto* compareBundle = std::getenv ("KELVARIS_COMPARE_VST3");
    auto other = compareBundle != nullptr ? loadPlugin (compareBundle, sampleRate, blockSize) : nullptr;

    if (ours == nullptr || (compareBundle != nullptr && other == nullptr))
    {
        state.SkipWithError ("a VST3 bundle did not load");
        return;
    }

    for (auto* instance : { ours.get(), other.get() })
        if (instance != nullptr)
            configure (*instance, stages, 32, sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < blockSize; ++j)
            block.setSample (c, j, 0.25f * (random.nextFloat() - 0.5f));

    const juce::AudioBuffer<float> input (block);
    Clock::duration oursTime {}, otherTime {};

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        const auto start = Clock::now();
        ours->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        const auto between = Clock::now();
        oursTime += between - start;

        if (other != nullptr)
        {
            block.makeCopyOf (input, true);
            const auto otherStart = Clock::now();
            other->processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            otherTime += Clock::now() - otherStart;
        }
    }

    const double audioSeconds = (double) state.iterations() * (double) blockSize / sampleRate;
    const auto fraction = [audioSeconds] (Clock::duration time)
    { return std::chrono::duration<double> (time).count() / audioSeconds; };

    state.counters["realtime_fraction"] = fraction (oursTime);

    if (other != nullptr)
    {
        state.counters["compared_realtime_fraction"] = fraction (otherTime);
        state.counters["speedup"] = fraction (otherTime) / fraction (oursTime);
    }

    for (auto* instance : { ours.get(), other.get() })
        if (instance != nullptr)
            instance->releaseResources();
}

// State texts for the restore through the built bundle, each in the host's own state.
enum StateKind
{
    savedState,
    referencesInOneValue,
    refusedOnItsFirstBytes
};

juce::MemoryBlock hostStateFor (int kind)
{
    auto values = StateBlock::defaultParameterValues();
    values.set ("mix", "0.5");
    const auto saved = StateBlock::effectState (values, { { 0, 220.0, -3.0 }, { 1, 880.0, 4.5 }, { 2, 3300.0, -9.0 } }, 1);

    if (kind == savedState)
        return StateBlock::vst3HostState (StateBlock::wrap (saved));

    // 640,000 references in one value, 3.2 MB.
    const auto withReferences = saved.replace ("<PARAMETERS", "<PARAMETERS note=\"" + juce::String::repeatedString ("&amp;", 640000) + "\"");
    auto block = StateBlock::wrap (withReferences);

    // The same bytes with the magic number spoilt: what carrying them costs the host and the
    // framework's wrapper, for the plug-in looks no further than the first four bytes.
    if (kind == refusedOnItsFirstBytes)
        static_cast<char*> (block.getData())[0] ^= 1;

    return StateBlock::vst3HostState (block);
}

/** Argument: the state's kind. */
void pluginStateRestore (benchmark::State& state)
{
    auto ours = loadPlugin (KELVARIS_VST3_BUNDLE, 48000.0, 512);

    if (ours == nullptr)
    {
        state.SkipWithError ("the VST3 bundle did not load");
        return;
    }

    const auto hostState = hostStateFor ((int) state.range (0));
    const char* const labels[] = { "saved", "640k references in one value", "the same refused on its first bytes" };
    state.SetLabel (labels[state.range (0)]);
    state.counters["host_state_bytes"] = (double) hostState.getSize();

    for (auto _ : state)
        ours->setStateInformation (hostState.getData(), (int) hostState.getSize());
}
} // namespace

BENCHMARK (pluginStateRestore)->ArgName ("state")->DenseRange (savedState, refusedOnItsFirstBytes)->Unit (benchmark::kMicrosecond);

BENCHMARK (pluginProcessBlock)
    ->ArgNames ({ "rate", "block", "stages" })
    ->Args ({ 48000, 512, 4 })
    ->Args ({ 96000, 64, 4 })
    ->Unit (benchmark::kMicrosecond);
