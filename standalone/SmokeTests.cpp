/*
 * Self-tests that run the plug-in without a host, at 44100 Hz with 512-sample blocks. The editor
 * test makes the processor's editor and runs that editor's own check. The processor test adds four
 * nodes and feeds a continuous tone block by block, checking three things in order. First, a mix
 * of 0 leaves the signal unchanged even at +48 dB gain. Second, both analysers hold 1024-bin
 * spectra after 128 blocks. Third, an output match requested afterwards yields a gain from -24 to
 * +48 dB within 450 more blocks. Each failure prints one line and releases the processor.
 */
#include "SmokeTests.h"

#include "../editor/PluginEditor.h"
#include "../processor/PluginProcessor.h"

#include <iostream>
#include <memory>
#include <vector>

namespace KelvarisLum
{
namespace
{
constexpr double smokeSampleRate = 44100.0;
constexpr int smokeBlockSize = 512;

// std::endl flushes, so each line is out before anything that follows can stop the program.
void writeLine (std::ostream& stream, const juce::String& line)
{
    stream << line.toStdString() << std::endl;
}

/** A continuous sine of 110 Hz at 0.2, the same on every channel, block after block. */
class SmokeTestTone
{
public:
    // Every channel starts from the same startPhase, so all channels carry identical samples. The
    // phase continues from one block to the next, so the tone has no jump at block edges.
    void fillNextBlock (juce::AudioBuffer<float>& buffer)
    {
        const auto numSamples = buffer.getNumSamples();

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            auto p = startPhase;

            for (int i = 0; i < numSamples; ++i)
            {
                // 6.2831855 is 2π in float precision.
                samples[i] = std::sin (6.2831855f * p) * 0.2f;
                p += increment;

                // Wrapping keeps the phase in [0, 1), so float precision does not erode over
                // thousands of blocks.
                if (p >= 1.0f)
                    p -= 1.0f;
            }
        }

        // The increment is about 0.0024943 per sample, so 512 samples advance 1.2771 cycles; after
        // the wrap below, the next block starts at phase 0.2771.
        startPhase += (float) numSamples * increment;

        while (startPhase >= 1.0f)
            startPhase -= 1.0f;
    }

private:
    // 110 Hz at a fixed 44100 Hz, the same rate as smokeSampleRate.
    static constexpr float increment = 110.0f / 44100.0f;
    float startPhase = 0.0f;
};

void setParameterValue (KelvarisLumAudioProcessor& processor, const char* id, float value)
{
    // An unknown ID is skipped and the parameter keeps its default. convertTo0to1 maps the plain
    // value, e.g. 48 dB, into the normalised range that setValueNotifyingHost takes.
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool processedEqualsDry (const juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& dry)
{
    for (int channel = 0; channel < processed.getNumChannels(); ++channel)
        for (int i = 0; i < processed.getNumSamples(); ++i)
            if (std::abs (processed.getSample (channel, i) - dry.getSample (channel, i)) > 0.000001f)
                return false;

    return true;
}

bool analysersDelivered (const KelvarisLumAudioProcessor& processor)
{
    std::vector<float> input, output;
    processor.copySpectrumDb (processor.inputAnalyzer, input);
    processor.copySpectrumDb (processor.outputAnalyzer, output);

    // A spectrum version of 0 counts as nothing delivered, even when both copies have 1024 values.
    return input.size() == 1024 && output.size() == 1024 && processor.getSpectrumVersion() != 0;
}

bool outputMatchDelivered (KelvarisLumAudioProcessor& processor)
{
    float gainDb = 0.0f;
    bool failed = false;

    // This fails when no result has been taken, when the match reports failure, or when the gain
    // lies outside -24 to +48 dB.
    return processor.takeOutputMatchResult (gainDb, failed) && ! failed && gainDb >= -24.0f && gainDb <= 48.0f;
}

bool failProcessorTest (KelvarisLumAudioProcessor& processor, const char* message)
{
    writeLine (std::cerr, message);
    // Releasing on every failure path leaves the processor unprepared, as on success.
    processor.releaseResources();
    return false;
}
} // namespace

bool runEditorSmokeTest()
{
    writeLine (std::cout, "Kelvaris-LUM editor smoke test");

    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (smokeSampleRate, smokeBlockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // The cast yields null when createEditor returns an editor of another type, and the test then
    // fails.
    auto* lumEditor = dynamic_cast<KelvarisLumAudioProcessorEditor*> (editor.get());

    if (lumEditor == nullptr)
    {
        writeLine (std::cerr, "Editor type check failed");
        return false;
    }

    juce::String error;
    const auto passed = lumEditor->runSmokeTest (error);

    if (passed)
        writeLine (std::cout, "Editor smoke test passed");
    else
        writeLine (std::cerr, error);

    processor.releaseResources();
    // The editor is deleted while the processor it belongs to still exists.
    editor.reset();
    return passed;
}

bool runProcessorSmokeTest()
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (smokeSampleRate, smokeBlockSize);
    // Analysis is switched on before any block, so the analysers have the tone to work on.
    processor.analysisEnabled.store (true);

    processor.addNode (110.0f, 0.0f);
    processor.addNode (220.0f, 0.0f);
    processor.addNode (440.0f, -3.0f);
    processor.addNode (880.0f, -6.0f);

    juce::AudioBuffer<float> block (2, smokeBlockSize), dry (2, smokeBlockSize);
    juce::MidiBuffer midi;
    SmokeTestTone tone;

    const auto processNextBlock = [&]
    {
        tone.fillNextBlock (block);
        processor.processBlock (block, midi);
    };

    // With mix at 0, the output must equal the input even at +48 dB global gain, so any share of
    // that gain in the dry path fails the comparison.
    setParameterValue (processor, "mix", 0.0f);
    setParameterValue (processor, "globalGainDb", 48.0f);

    tone.fillNextBlock (block);
    // The copy is taken before processing because processBlock overwrites the buffer in place.
    dry.makeCopyOf (block);
    processor.processBlock (block, midi);

    if (! processedEqualsDry (block, dry))
        return failProcessorTest (processor, "Processor mix dry test failed");

    setParameterValue (processor, "mix", 1.0f);
    setParameterValue (processor, "globalGainDb", 0.0f);

    // 128 blocks of 512 samples are 65536 samples, about 1.49 seconds of tone.
    for (int i = 0; i < 128; ++i)
        processNextBlock();

    if (! analysersDelivered (processor))
        return failProcessorTest (processor, "Processor analyzer smoke test failed");

    processor.requestOutputMatch();

    // 450 blocks are 230400 samples, about 5.22 seconds at 44100 Hz, for the match to finish.
    for (int i = 0; i < 450; ++i)
        processNextBlock();

    if (! outputMatchDelivered (processor))
        return failProcessorTest (processor, "Processor output match smoke test failed");

    processor.analysisEnabled.store (false);
    processor.releaseResources();
    return true;
}
} // namespace KelvarisLum
