/*
 * Checks the processor's fixed identity, its buses and its life cycle from construction through
 * prepareToPlay, processing and releaseResources. The identity tests read both the AudioProcessor
 * virtuals and the build-time plugin macros. Parameterised suites drive checkBusesLayoutSupported
 * with a table of layouts, and prepareToPlay with a table of rates and block sizes. The private
 * work buffers are read through KelvarisLumProcessorTestAccess. The remaining tests pin the
 * defaults before prepare, the analysis window's shape, what a second prepare resets and keeps,
 * processing without prepare, and that separate instances share no state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/ProcessorTestAccess.h"
#include "support/ProcessorTestHelpers.h"

using namespace KelvarisLumTest;

TEST (ProcessorIdentity, NameTailMidiEditorAndPrograms)
{
    // Goes through createPluginFilter, the factory the plugin wrappers call, and checks that it
    // yields this processor type.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<KelvarisLumAudioProcessor*> (processor.get()), nullptr);

    EXPECT_EQ (processor->getName(), juce::String ("Kelvaris-LUM"));
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 0.35);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_FALSE (processor->supportsMPE());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getBypassParameter(), nullptr);

    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    // Indices outside the single program, such as 1 and -5, must also give an empty name.
    for (int index : { 0, 1, -5 })
        EXPECT_TRUE (processor->getProgramName (index).isEmpty()) << index;

    // Neither call may have any effect: the current program stays 0 and the name stays empty.
    processor->setCurrentProgram (3);
    processor->changeProgramName (0, "Renamed");
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->getProgramName (0).isEmpty());
}

TEST (ProcessorIdentity, BuildSettingsOfTheWrappers)
{
    EXPECT_STREQ (JucePlugin_Name, "Kelvaris-LUM");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Kelvaris-Music");
    EXPECT_STREQ (JucePlugin_VersionString, "0.1.3");
    EXPECT_EQ (JucePlugin_ManufacturerCode, 0x4b656c76); // 'Kelv'
    EXPECT_EQ (JucePlugin_PluginCode, 0x4b764c6d);       // 'KvLm'
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 1);
    EXPECT_EQ (JucePlugin_ProducesMidiOutput, 0);
}

TEST (ProcessorBuses, OneStereoInputAndOutputEnabledByDefault)
{
    KelvarisLumAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

namespace
{
// One layout to try. hasInput false leaves the input bus list empty, which is a different case
// from an input bus that is present but disabled.
struct LayoutCase
{
    const char* name;
    bool hasInput;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool supported;
};

// Only the two rows with equal mono or stereo sides expect support. Every mismatch, missing or
// disabled side and every layout with more than two channels must be rejected.
const LayoutCase layoutCases[] {
    { "MonoToMono", true, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
    { "StereoToStereo", true, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
    { "MonoToStereo", true, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
    { "StereoToMono", true, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
    { "NoInputToStereo", false, {}, juce::AudioChannelSet::stereo(), false },
    { "DisabledInputToStereo", true, juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false },
    { "ThreeChannels", true, juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
    { "QuadraphonicBothSides", true, juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false },
    { "StereoToDisabled", true, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false },
};

// Lets gtest print a row by its name in failure messages instead of dumping its bytes.
void PrintTo (const LayoutCase& row, std::ostream* os)
{
    *os << row.name;
}

class BusLayouts : public ::testing::TestWithParam<LayoutCase> {};
} // namespace

TEST_P (BusLayouts, OnlyMonoAndStereoWithEqualSidesAreSupported)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;

    if (row.hasInput)
        layout.inputBuses.add (row.input);

    layout.outputBuses.add (row.output);
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.supported);
}

INSTANTIATE_TEST_SUITE_P (Layouts, BusLayouts, ::testing::ValuesIn (layoutCases),
                          [] (const ::testing::TestParamInfo<LayoutCase>& row) { return std::string (row.param.name); });

namespace
{
// expectedSamples shows that block sizes of zero or below are raised to one sample before the
// buffers are sized.
struct PrepareCase
{
    const char* name;
    bool mono;
    double sampleRate;
    int samplesPerBlock;
    int expectedChannels;
    int expectedSamples;
};

const PrepareCase prepareCases[] {
    { "Stereo44100Block512", false, 44100.0, 512, 2, 512 },
    { "Stereo48000ZeroBlockBecomesOne", false, 48000.0, 0, 2, 1 },
    { "StereoNegativeBlockBecomesOne", false, 48000.0, -64, 2, 1 },
    { "Mono96000Block64", true, 96000.0, 64, 1, 64 },
};

void PrintTo (const PrepareCase& row, std::ostream* os)
{
    *os << row.name;
}

class PrepareSizes : public ::testing::TestWithParam<PrepareCase> {};
} // namespace

TEST_P (PrepareSizes, WorkBuffersFollowLayoutAndBlockSize)
{
    const auto& row = GetParam();
    KelvarisLumAudioProcessor processor;

    if (row.mono)
    {
        // The layout is switched before prepareToPlay so that the buffers sized there follow the
        // one-channel layout.
        ASSERT_TRUE (useMono (processor));
    }

    KelvarisLumProcessorTestAccess access (processor);
    processor.prepareToPlay (row.sampleRate, row.samplesPerBlock);

    EXPECT_DOUBLE_EQ (processor.currentSampleRate.load(), row.sampleRate);
    EXPECT_EQ (access.currentBlockSize(), row.expectedSamples);

    // All three work buffers must take the layout's channel count and the prepared block size.
    for (auto* work : { &access.dryBuffer(), &access.filterInputBuffer(), &access.wetBuffer() })
    {
        EXPECT_EQ (work->getNumChannels(), row.expectedChannels);
        EXPECT_EQ (work->getNumSamples(), row.expectedSamples);
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, PrepareSizes, ::testing::ValuesIn (prepareCases),
                          [] (const ::testing::TestParamInfo<PrepareCase>& row) { return std::string (row.param.name); });

TEST (ProcessorLifecycle, DefaultsBeforePrepare)
{
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    // Before any prepare the rate is 44100 Hz and the block size is 512 samples, yet the work
    // buffers are still empty. The -1 values stand for no MIDI note received and no node selected.
    EXPECT_DOUBLE_EQ (processor.currentSampleRate.load(), 44100.0);
    EXPECT_EQ (access.currentBlockSize(), 512);
    EXPECT_EQ (access.lastMidiNote(), -1);
    EXPECT_EQ (processor.countActiveNodes(), 0);
    EXPECT_FALSE (processor.analysisEnabled.load());
    EXPECT_EQ (access.dryBuffer().getNumSamples(), 0);

    // selectedNode is read while holding nodeLock, the spin lock the test treats as guarding it.
    const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
    EXPECT_EQ (processor.selectedNode, -1);
}

TEST (ProcessorLifecycle, HannWindowAfterPrepare)
{
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    processor.prepareToPlay (44100.0, 512);
    const auto* window = access.analysisWindow();

    // 2048 points span one period over 2047 intervals, so the window is symmetric with its peak
    // between 1023 and 1024. Those two are equal and just under 1, and both ends are at or within
    // 1e-6 of 0.
    EXPECT_EQ (window[0], 0.0f);
    EXPECT_NEAR (window[2047], 0.0f, 1.0e-6f);
    EXPECT_EQ (window[1023], window[1024]);
    EXPECT_NEAR (window[1023], 0.9999994f, 2.0e-7f);
    EXPECT_LT (window[1023], 1.0f);

    for (int i = 1; i < 2048; ++i)
    {
        // 6.2831855f is 2π rounded to float; the expected curve is built in single precision
        // because ASSERT_FLOAT_EQ allows only a few ulps.
        const float t = ((float) i * 6.2831855f) / 2047.0f;
        ASSERT_FLOAT_EQ (window[i], 0.5f - 0.5f * std::cos (t)) << i;
        ASSERT_NEAR (window[i], window[2047 - i], 1.0e-6f) << i;
    }
}

TEST (ProcessorLifecycle, PrepareResetsSpectraButKeepsFrameCounters)
{
    KelvarisLumAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.analysisEnabled.store (true);

    // Eight noise blocks with analysis on, so that the analysers produce frames and the spectrum
    // version moves above zero.
    for (int b = 0; b < 8; ++b)
    {
        auto block = makeNoise (2, 512, b);
        process (processor, block);
    }

    const auto framesBefore = processor.getSpectrumVersion();
    ASSERT_GT (framesBefore, 0u);

    processor.prepareToPlay (48000.0, 512);
    // A second prepare must leave the frame counter as it was, while the spectra below are reset.
    EXPECT_EQ (processor.getSpectrumVersion(), framesBefore);

    for (auto* analyser : { &processor.inputAnalyzer, &processor.outputAnalyzer })
    {
        std::vector<float> values;
        processor.copySpectrumDb (*analyser, values);
        ASSERT_EQ (values.size(), 1024u);

        // Each of the 1024 bins of both analysers must read -72 dB after the second prepare.
        for (auto value : values)
            ASSERT_EQ (value, -72.0f);
    }
}

TEST (ProcessorLifecycle, ReleaseThenPrepareKeepsNodesAndParameters)
{
    KelvarisLumAudioProcessor processor;
    KelvarisLumProcessorTestAccess access (processor);
    processor.prepareToPlay (44100.0, 512);
    // addNode returns the slot it filled, 0 for the first node.
    ASSERT_EQ (processor.addNode (700.0f, -3.0f), 0);
    setParameter (processor, "mix", 0.25f);

    // releaseResources frees the work buffers but keeps the sample rate.
    processor.releaseResources();
    EXPECT_EQ (access.dryBuffer().getNumChannels(), 0);
    EXPECT_EQ (access.wetBuffer().getNumSamples(), 0);
    EXPECT_DOUBLE_EQ (processor.currentSampleRate.load(), 44100.0);

    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (access.filterInputBuffer().getNumChannels(), 2);
    EXPECT_EQ (access.filterInputBuffer().getNumSamples(), 512);

    const auto nodes = processor.copyNodes();
    EXPECT_TRUE (nodes[0].active);
    EXPECT_FLOAT_EQ (nodes[0].frequencyHz, 700.0f);
    EXPECT_FLOAT_EQ (nodes[0].gainDb, -3.0f);
    EXPECT_NEAR (rawParameter (processor, "mix"), 0.25f, 1.0e-6f);

    auto block = makeSine (2, 512, 44100.0, 700.0, 0.3f);
    process (processor, block);
    // Nonzero output after the second prepare shows the kept node is still filtering.
    EXPECT_GT (rmsOf (block, 0), 0.0f);
}

TEST (ProcessorLifecycle, BlockWithoutPrepareStillWorksAtDefaultRate)
{
    KelvarisLumAudioProcessor processor;
    // With no prepareToPlay, the processor runs at its constructed defaults of 44100 Hz and 512
    // samples. It must still give finite, nonzero output for a 1024-sample block, twice the
    // default block size.
    ASSERT_EQ (processor.addNode (1000.0f, 0.0f), 0);
    auto block = makeSine (2, 1024, 44100.0, 1000.0, 0.3f);
    process (processor, block);
    EXPECT_TRUE (allFinite (block));
    EXPECT_GT (rmsOf (block, 1), 0.01f);
}

TEST (ProcessorLifecycle, InstancesShareNothing)
{
    KelvarisLumAudioProcessor first, second;
    first.addNode (300.0f, 0.0f);
    setParameter (first, "mix", 0.5f);
    // The second instance has no nodes and keeps mix at its default of 1.0, so node tables and
    // parameter trees are per instance.
    EXPECT_EQ (second.countActiveNodes(), 0);
    EXPECT_FLOAT_EQ (rawParameter (second, "mix"), 1.0f);
}
