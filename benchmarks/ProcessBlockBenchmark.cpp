#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

#include "processor/PluginProcessor.h"

namespace
{
void setParameter (KelvarisLumAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Stereo blocks through 32 active nodes. Arguments: sample rate, block size, stage count. */
void processBlockWith32Nodes (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto stages = (int) state.range (2);

    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    // Steepness on the 0.001 grid that gives the wanted number of stages.
    const float steepnessForStages[] { 0.0f, 0.0f, 0.3f, 0.55f, 1.0f };
    setParameter (processor, "steepness", steepnessForStages[stages]);
    setParameter (processor, "stereoSpreadCents", 20.0f);
    setParameter (processor, "freqSpread", 0.2f);

    for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
        processor.addNode (55.0f * std::pow (1.2f, (float) i), (float) (i % 7) - 3.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < blockSize; ++j)
            block.setSample (c, j, 0.25f * (random.nextFloat() - 0.5f));

    const juce::AudioBuffer<float> input (block);
    const auto cpuStart = std::clock();

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Processing time per block divided by the time the block lasts: 1 means the effect
    // would use the whole of one core to keep up.
    const double cpuSeconds = (double) (std::clock() - cpuStart) / (double) CLOCKS_PER_SEC;
    const double audioSeconds = (double) state.iterations() * (double) blockSize / sampleRate;
    state.counters["realtime_fraction"] = cpuSeconds / audioSeconds;
    state.SetLabel (std::to_string (stages) + " stages");
}
} // namespace

BENCHMARK (processBlockWith32Nodes)
    ->ArgNames ({ "rate", "block", "stages" })
    ->Args ({ 48000, 512, 1 })
    ->Args ({ 48000, 512, 3 })
    ->Args ({ 48000, 512, 4 })
    ->Args ({ 96000, 64, 1 })
    ->Args ({ 96000, 64, 3 })
    ->Args ({ 96000, 64, 4 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
