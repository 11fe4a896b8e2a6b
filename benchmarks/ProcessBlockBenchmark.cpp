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

/** A processor prepared as the benchmarks run it: the stages from the steepness, stereo
    spread and pitch spread on, the given number of nodes over the range. False when a mono
    layout was asked for and refused. */
bool setUp (KelvarisLumAudioProcessor& processor, double sampleRate, int blockSize, int stages, int nodes,
            int channels, InstructionSet set, bool analysers)
{
    if (channels == 1 && ! KelvarisLumTest::useMono (processor))
        return false;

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

    return true;
}

juce::AudioBuffer<float> noiseBlock (int channels, int blockSize)
{
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::Random random (1);

    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < blockSize; ++j)
            block.setSample (c, j, 0.25f * (random.nextFloat() - 0.5f));

    return block;
}

/** Processing time divided by the time the audio lasts: 1 means the whole of one core would be
    needed to keep up. */
double realTimeFraction (Clock::duration time, benchmark::IterationCount iterations, int blockSize, double sampleRate)
{
    const double audioSeconds = (double) iterations * (double) blockSize / sampleRate;
    return std::chrono::duration<double> (time).count() / audioSeconds;
}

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

    if (! setUp (processor, sampleRate, blockSize, stages, nodes, channels, set, analysers))
    {
        state.SkipWithError ("the mono layout was refused");
        return;
    }

    juce::AudioBuffer<float> block (channels, blockSize), wet (channels, blockSize);
    juce::MidiBuffer midi;
    const auto input = noiseBlock (channels, blockSize);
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

    const auto fraction = [&] (Clock::duration time)
    { return realTimeFraction (time, state.iterations(), blockSize, sampleRate); };

    state.counters["realtime_fraction"] = fraction (bankTime);
    state.counters["scalar_realtime_fraction"] = fraction (scalarTime);
    state.counters["speedup"] = fraction (scalarTime) / fraction (bankTime);
    state.SetLabel (KelvarisLum::Dsp::nameOf (KelvarisLumProcessorTestAccess (processor).instructionSet()));
}

/** Block processing with the analysers on (an editor on screen) and off (no editor, or one the
    host hides), side by side: each iteration processes the same block through two processors
    set up alike, one of each.
    Arguments: sample rate, block size, stages, active nodes, channels. */
void processBlockAnalysersOnAndOff (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto stages = (int) state.range (2);
    const auto nodes = (int) state.range (3);
    const auto channels = (int) state.range (4);

    KelvarisLumAudioProcessor analysing, notAnalysing;

    if (! setUp (analysing, sampleRate, blockSize, stages, nodes, channels, InstructionSet::avx2, true)
        || ! setUp (notAnalysing, sampleRate, blockSize, stages, nodes, channels, InstructionSet::avx2, false))
    {
        state.SkipWithError ("the mono layout was refused");
        return;
    }

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    const auto input = noiseBlock (channels, blockSize);
    Clock::duration onTime {}, offTime {};

    const auto timeOneBlock = [&] (KelvarisLumAudioProcessor& processor)
    {
        block.makeCopyOf (input, true);
        const auto start = Clock::now();
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        return Clock::now() - start;
    };

    for (auto _ : state)
    {
        onTime += timeOneBlock (analysing);
        offTime += timeOneBlock (notAnalysing);
    }

    const auto on = realTimeFraction (onTime, state.iterations(), blockSize, sampleRate);
    const auto off = realTimeFraction (offTime, state.iterations(), blockSize, sampleRate);
    state.counters["analysers_on"] = on;
    state.counters["analysers_off"] = off;
    state.counters["off_against_on"] = off / on;
    state.SetLabel (KelvarisLum::Dsp::nameOf (KelvarisLumProcessorTestAccess (analysing).instructionSet()));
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

BENCHMARK (processBlockAnalysersOnAndOff)
    ->ArgNames ({ "rate", "block", "stages", "nodes", "channels" })
    ->Args ({ 48000, 512, 4, 32, 2 })
    ->Args ({ 96000, 64, 4, 32, 2 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
