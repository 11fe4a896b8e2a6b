#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "processor/PluginProcessor.h"
#include "support/FilterBankInputs.h"
#include "support/ProcessorTestHelpers.h"
#include "support/ProcessorTestAccess.h"
#include "support/ReferenceFilterBank.h"
#include "support/ScalarFilterBank.h"

namespace
{
using Clock = std::chrono::steady_clock;
using KelvarisLum::Dsp::InstructionSet;

using KelvarisLumTest::setParameter;

/** Today's block processing against the filter bank it replaced, side by side in one run on
    the same input. Each iteration times processBlock (all of it: work buffers, filters, mix,
    analysers when on) and then the scalar bank alone as block processing ran it before: the
    node-frequency rule and the framework's band-pass for every active slot and side, the
    framework's cascades and the wet sum.
    Arguments: sample rate, block size, stages, active nodes, channels, analysers on, instruction
    set (0 the SSE2 baseline, 1 the widest this CPU has). */
void processBlockBesideScalarBank (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto stages = (int) state.range (2);
    const auto nodes = (int) state.range (3);
    const auto channels = (int) state.range (4);
    const auto analysers = state.range (5) != 0;
    const auto set = state.range (6) == 0 ? InstructionSet::sse2 : InstructionSet::avx2;

    KelvarisLumAudioProcessor processor;

    if (channels == 1 && ! KelvarisLumTest::useMono (processor))
    {
        state.SkipWithError ("the mono layout was refused");
        return;
    }

    KelvarisLumProcessorTestAccess (processor).limitInstructionSet (set);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.analysisEnabled.store (analysers);

    // Steepness on the 0.001 grid that gives the wanted number of stages.
    const float steepnessForStages[] { 0.0f, 0.0f, 0.3f, 0.55f, 1.0f };
    setParameter (processor, "steepness", steepnessForStages[stages]);
    setParameter (processor, "stereoSpreadCents", 20.0f);
    setParameter (processor, "freqSpread", 0.2f);

    for (int i = 0; i < nodes; ++i)
        processor.addNode (55.0f * std::pow (1.2f, (float) i), (float) (i % 7) - 3.0f);

    juce::AudioBuffer<float> block (channels, blockSize), wet (channels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < blockSize; ++j)
            block.setSample (c, j, 0.25f * (random.nextFloat() - 0.5f));

    const juce::AudioBuffer<float> input (block);
    KelvarisLumTesting::ScalarFilterBank scalar;
    const auto steepness = processor.parameters.getRawParameterValue ("steepness")->load();
    const auto resonance = processor.parameters.getRawParameterValue ("resonance")->load();
    Clock::duration bankTime {}, scalarTime {};

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        const auto start = Clock::now();
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        const auto between = Clock::now();

        const auto snapshot = processor.copyNodes();
        const auto filters = KelvarisLumTesting::filterBlockFor (snapshot, steepness);

        KelvarisLumTesting::renewBandPasses (scalar, processor, snapshot, sampleRate,
                                             KelvarisLumReference::qFor (steepness, resonance));
        scalar.process (filters, input.getArrayOfReadPointers(), wet.getArrayOfWritePointers(), channels, blockSize);
        benchmark::DoNotOptimize (wet.getReadPointer (0));
        benchmark::ClobberMemory();
        const auto end = Clock::now();

        bankTime += between - start;
        scalarTime += end - between;
    }

    // Processing time per block divided by the time the block lasts: 1 means the whole of one
    // core would be needed to keep up.
    const double audioSeconds = (double) state.iterations() * (double) blockSize / sampleRate;
    const auto fraction = [audioSeconds] (Clock::duration time)
    { return std::chrono::duration<double> (time).count() / audioSeconds; };

    state.counters["realtime_fraction"] = fraction (bankTime);
    state.counters["scalar_realtime_fraction"] = fraction (scalarTime);
    state.counters["speedup"] = fraction (scalarTime) / fraction (bankTime);
    state.SetLabel (KelvarisLum::Dsp::nameOf (KelvarisLumProcessorTestAccess (processor).instructionSet()));
}
} // namespace

BENCHMARK (processBlockBesideScalarBank)
    ->ArgNames ({ "rate", "block", "stages", "nodes", "channels", "analysers", "wide" })
    ->Args ({ 48000, 512, 1, 32, 2, 0, 1 })
    ->Args ({ 48000, 512, 3, 32, 2, 0, 1 })
    ->Args ({ 48000, 512, 4, 32, 2, 0, 1 })
    ->Args ({ 96000, 64, 1, 32, 2, 0, 1 })
    ->Args ({ 96000, 64, 3, 32, 2, 0, 1 })
    ->Args ({ 96000, 64, 4, 32, 2, 0, 1 })
    ->Args ({ 48000, 512, 4, 32, 1, 0, 1 })
    ->Args ({ 48000, 512, 4, 4, 2, 0, 1 })
    ->Args ({ 48000, 512, 4, 32, 2, 1, 1 })
    ->Args ({ 48000, 512, 4, 32, 2, 0, 0 })
    ->Args ({ 96000, 64, 4, 32, 2, 0, 0 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
