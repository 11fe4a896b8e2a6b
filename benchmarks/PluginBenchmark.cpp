#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/StateBlock.h"

/* The effect as a host meets it: the built VST3 bundle loaded through the framework's VST3
   hosting, its processBlock timed. With KELVARIS_COMPARE_VST3 set to another build's bundle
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
} // namespace

BENCHMARK (pluginProcessBlock)
    ->ArgNames ({ "rate", "block", "stages" })
    ->Args ({ 48000, 512, 4 })
    ->Args ({ 96000, 64, 4 })
    ->Unit (benchmark::kMicrosecond);

// The framework's VST3 hosting wants its calls on the message thread: the main thread here.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
