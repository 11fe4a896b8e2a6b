/*
 * Tests the processor's input and output spectrum analysers. They check the first frame's level
 * against a direct-transform reference, with and without hold. They check that only whole frames
 * are counted over many block sizes. They check how hold resets the spectra, that nothing is fed
 * while analysis is off, and that prepareToPlay drops partial frames but keeps the counters. Every
 * test starts from a processor prepared at 44.1 kHz with analysis enabled.
 */
#include <gtest/gtest.h>

#include "support/NamedCases.h"
#include "support/ProcessorDriving.h"

#include <complex>

using namespace KelvarisLumTesting;

namespace
{
constexpr double kRate = 44100.0;
// Bin 40 lies at 40 × 44100 / 2048 ≈ 861.33 Hz, so its sine holds exactly 40 periods per frame.
constexpr int kBin = 40;
constexpr int kFrame = KelvarisLumAudioProcessor::kFftSize;
constexpr float kFloor = KelvarisLumAudioProcessor::kSpectrumFloorDb;

double binFrequency (int bin)
{
    return (double) bin * kRate / (double) kFrame;
}

// Level of one bin of the first frame of a sine, by the analyser's own formulas written out
// as a direct transform: Hann window, magnitude over 2048, 20 log10, floored at -72.
float windowedSineBinDb (float amplitude, int bin)
{
    std::complex<double> sum;

    for (int i = 0; i < kFrame; ++i)
    {
        // 6.2831855f is 2π in float. Dividing by kFrame − 1 makes the window symmetric, with both
        // ends near zero.
        const auto t = ((float) i * 6.2831855f) / (float) (kFrame - 1);
        const auto window = i == 0 ? 0.0f : 0.5f - 0.5f * std::cos (t);
        const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * binFrequency (bin) * i / kRate);
        // One term of the DFT at this bin. The windowed sample is formed in float, then widened
        // for the sum.
        sum += (double) (x * window) * std::polar (1.0, -juce::MathConstants<double>::twoPi * bin * i / kFrame);
    }

    // For a bin-centred sine the sum is about amplitude × kFrame / 4, since the Hann window halves
    // it and a real sine puts half its amplitude in the bin. Full scale thus reads 20 log10 0.25 ≈
    // −12.04 dB, and amplitude 16 reads about +12.04 dB.
    return std::max (kFloor, (float) (20.0 * std::log10 (std::abs (sum) / kFrame)));
}

bool allAtFloor (const std::vector<float>& values)
{
    // Exact equality: a bin counts only if it sits precisely on the floor.
    return std::all_of (values.begin(), values.end(), [] (float v) { return v == kFloor; });
}

class AnalyserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (kRate, 512);
        processor.analysisEnabled = true;
    }

    KelvarisLumAudioProcessor processor;
};
} // namespace

//==============================================================================
namespace
{
struct FirstFrameCase
{
    const char* name;
    float amplitude;
    bool hold;
};

void PrintTo (const FirstFrameCase& c, std::ostream* os) { *os << c.name; }

class AnalyserFirstFrame : public AnalyserTest, public ::testing::WithParamInterface<FirstFrameCase> {};
} // namespace

TEST_P (AnalyserFirstFrame, SineOnABinReadsTheFormulaLevel)
{
    const auto& c = GetParam();
    // Hold shows the frame's own level; without it the reading is smoothed.
    setParameter (processor, "holdSpectrum", c.hold ? 1.0f : 0.0f);

    // Exactly one frame, in four blocks of 512.
    processSamples (processor, kFrame, 512, sine (binFrequency (kBin), kRate, c.amplitude));

    const auto level = windowedSineBinDb (c.amplitude, kBin);
    // One smoothing step from the floor: 0.82 of the old value plus 0.18 of the new one, the new
    // one capped at +6 dB. Full scale gives 0.82 × −72 + 0.18 × −12.04 ≈ −61.21. Amplitude 16
    // gives 0.82 × −72 + 0.18 × 6 = −57.96. Held, the same tones read −12.04 and +12.04.
    const auto expected = c.hold ? level : 0.82f * kFloor + 0.18f * std::min (level, 6.0f);
    const auto spectrum = inputSpectrum (processor);

    ASSERT_EQ (spectrum.size(), (size_t) KelvarisLumAudioProcessor::kSpectrumBins);
    EXPECT_NEAR (spectrum[kBin], expected, 0.01f);
    // Far from the tone the window leaves nothing above the floor.
    EXPECT_FLOAT_EQ (spectrum[kBin + 60], kFloor);
    // Bypassed without nodes the output is the input, and so is its spectrum.
    EXPECT_NEAR (outputSpectrum (processor)[kBin], expected, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Levels, AnalyserFirstFrame,
                          ::testing::Values (FirstFrameCase { "FullScaleSmoothed", 1.0f, false },
                                             FirstFrameCase { "FullScaleHeld", 1.0f, true },
                                             FirstFrameCase { "LoudSmoothedIsCappedAtSixDb", 16.0f, false },
                                             FirstFrameCase { "LoudHeldIsNotCapped", 16.0f, true }),
                          NamedCase());

TEST_F (AnalyserTest, FullScaleSineSettlesNearMinusTwelveDb)
{
    // After 60 frames the floor's weight is 0.82^60, which is negligible, so the smoothed reading
    // equals the frame level.
    processSamples (processor, 60 * kFrame, 512, sine (binFrequency (kBin), kRate, 1.0f));
    EXPECT_NEAR (inputSpectrum (processor)[kBin], windowedSineBinDb (1.0f, kBin), 0.01f);
    EXPECT_NEAR (inputSpectrum (processor)[kBin], -12.0f, 0.1f);
}

//==============================================================================
namespace
{
struct FrameCountCase
{
    const char* name;
    std::int64_t samples;
    int blockSize;
    // Each whole frame raises the version once per analyser, two in all, which is why each frame
    // counter is half of it. For example, 4096 samples make two frames and version 4.
    std::uint64_t expectedVersion;
};

void PrintTo (const FrameCountCase& c, std::ostream* os) { *os << c.name; }

class AnalyserFrameCount : public AnalyserTest, public ::testing::WithParamInterface<FrameCountCase> {};
} // namespace

TEST_P (AnalyserFrameCount, CountsWholeFramesOnly)
{
    const auto& c = GetParam();
    processSamples (processor, c.samples, c.blockSize, sine (1000.0, kRate, 0.5f));

    EXPECT_EQ (processor.getSpectrumVersion(), c.expectedVersion);
    EXPECT_EQ (processor.inputAnalyzer.frameCounter.load(), c.expectedVersion / 2);
    EXPECT_EQ (processor.outputAnalyzer.frameCounter.load(), c.expectedVersion / 2);
}

INSTANTIATE_TEST_SUITE_P (Blocks, AnalyserFrameCount,
                          ::testing::Values (FrameCountCase { "TwoFramesInBlocksOf1", 4096, 1, 4 },
                                             FrameCountCase { "TwoFramesInBlocksOf7", 4096, 7, 4 },
                                             FrameCountCase { "TwoFramesInBlocksOf333", 4096, 333, 4 },
                                             FrameCountCase { "TwoFramesInBlocksOf2047", 4096, 2047, 4 },
                                             FrameCountCase { "TwoFramesInOneBlock", 4096, 4096, 4 },
                                             FrameCountCase { "NoFrameIn2047Samples", 2047, 13, 0 },
                                             FrameCountCase { "NoFrameIn2047SampleBlock", 2047, 2047, 0 },
                                             FrameCountCase { "OneFrameIn2048Samples", 2048, 999, 2 },
                                             FrameCountCase { "NoSamplesNoFrame", 0, 512, 0 }),
                          NamedCase());

TEST_F (AnalyserTest, FramesAreCountedWithActiveNodesAndWithBypass)
{
    // A node at 1 kHz with 0 dB, so the wet path is active.
    processor.addNode (1000.0f, 0.0f);
    processSamples (processor, 4096, 100, sine (1000.0, kRate, 0.5f));
    EXPECT_EQ (processor.getSpectrumVersion(), 4u);

    setParameter (processor, "bypass", 1.0f);
    processSamples (processor, 4096, 100, sine (1000.0, kRate, 0.5f));
    // Bypass still feeds both analysers: two more frames make version 8.
    EXPECT_EQ (processor.getSpectrumVersion(), 8u);
}

//==============================================================================
TEST_F (AnalyserTest, TurningHoldOnResetsBothSpectraAndTurningItOffKeepsThem)
{
    const auto tone = sine (binFrequency (kBin), kRate, 1.0f);
    // The shared position keeps the tone continuous from one call to the next.
    std::int64_t position = 0;
    processSamples (processor, 10 * kFrame, 512, tone, position);
    ASSERT_GT (inputSpectrum (processor)[kBin], -40.0f);
    ASSERT_GT (outputSpectrum (processor)[kBin], -40.0f);

    // A block too short to finish a frame shows the reset alone.
    setParameter (processor, "holdSpectrum", 1.0f);
    // Sixteen samples finish no frame, so any change can only come from the reset itself.
    processSamples (processor, 16, 16, tone, position);
    EXPECT_TRUE (allAtFloor (inputSpectrum (processor)));
    EXPECT_TRUE (allAtFloor (outputSpectrum (processor)));

    processSamples (processor, 3 * kFrame, 512, tone, position);
    const auto held = inputSpectrum (processor);
    ASSERT_GT (held[kBin], -20.0f);

    // Turning hold off must not reset. Sixteen samples make no new frame, so the spectrum stays
    // exactly as held.
    setParameter (processor, "holdSpectrum", 0.0f);
    processSamples (processor, 16, 16, tone, position);
    EXPECT_EQ (inputSpectrum (processor), held);
}

TEST_F (AnalyserTest, HoldSwitchedWhileAnalysisIsOffIsNoticedWhenItResumes)
{
    const auto tone = sine (binFrequency (kBin), kRate, 1.0f);
    processSamples (processor, 10 * kFrame, 512, tone);

    processor.analysisEnabled = false;
    setParameter (processor, "holdSpectrum", 1.0f);
    // With analysis off, the hold change takes no effect yet, and the old spectrum stays.
    processSamples (processor, 512, 512, tone);
    ASSERT_GT (inputSpectrum (processor)[kBin], -40.0f);

    processor.analysisEnabled = true;
    processSamples (processor, 16, 16, tone);
    EXPECT_TRUE (allAtFloor (inputSpectrum (processor)));
}

TEST_F (AnalyserTest, NothingIsFedWhileAnalysisIsOff)
{
    processor.analysisEnabled = false;
    const auto tone = sine (binFrequency (kBin), kRate, 1.0f);
    std::int64_t position = 0;
    // Three frames and 100 samples pass while analysis is off.
    processSamples (processor, 3 * kFrame + 100, 512, tone, position);

    EXPECT_EQ (processor.getSpectrumVersion(), 0u);
    EXPECT_TRUE (allAtFloor (inputSpectrum (processor)));
    EXPECT_TRUE (allAtFloor (outputSpectrum (processor)));

    // The samples seen while off did not start a frame either.
    processor.analysisEnabled = true;
    // One sample short of a frame gives no version yet. The next sample completes the first frame
    // and raises the version by 2.
    processSamples (processor, kFrame - 1, 512, tone, position);
    EXPECT_EQ (processor.getSpectrumVersion(), 0u);
    processSamples (processor, 1, 1, tone, position);
    EXPECT_EQ (processor.getSpectrumVersion(), 2u);
}

TEST_F (AnalyserTest, PrepareResetsSpectraAndPartialFramesButKeepsCounters)
{
    const auto tone = sine (binFrequency (kBin), kRate, 1.0f);
    std::int64_t position = 0;
    // Two frames, which give version 4, plus 1000 samples of a third frame that is still open.
    processSamples (processor, 2 * kFrame + 1000, 512, tone, position);
    ASSERT_EQ (processor.getSpectrumVersion(), 4u);
    ASSERT_FALSE (allAtFloor (inputSpectrum (processor)));

    processor.prepareToPlay (kRate, 512);
    EXPECT_TRUE (allAtFloor (inputSpectrum (processor)));
    EXPECT_TRUE (allAtFloor (outputSpectrum (processor)));
    EXPECT_EQ (processor.getSpectrumVersion(), 4u);

    // The 1000 samples collected before were dropped.
    processSamples (processor, kFrame - 1, 512, tone, position);
    EXPECT_EQ (processor.getSpectrumVersion(), 4u);
    processSamples (processor, 1, 1, tone, position);
    EXPECT_EQ (processor.getSpectrumVersion(), 6u);
}

TEST_F (AnalyserTest, OppositeStereoChannelsGiveASilentInputSpectrum)
{
    const auto tone = sine (binFrequency (kBin), kRate, 1.0f);
    // Channel 1 carries the negated tone.
    const Signal opposite = [tone] (int channel, std::int64_t position)
    {
        return channel == 0 ? tone (0, position) : -tone (0, position);
    };

    processSamples (processor, 4 * kFrame, 512, opposite);

    ASSERT_EQ (processor.inputAnalyzer.frameCounter.load(), 4u);
    // Four frames are counted on both channels, yet every bin stays at the floor: the two channels
    // cancel in what the input analyser reads.
    EXPECT_TRUE (allAtFloor (inputSpectrum (processor)));
}

TEST_F (AnalyserTest, CopyGivesExactly1024ValuesWhateverTheVectorHeld)
{
    std::vector<float> values (3000, 1.0f);
    // A fresh analyser copied into a vector of 3000 ones: the vector is resized to 1024 values and
    // overwritten with the floor.
    processor.copySpectrumDb (processor.inputAnalyzer, values);
    ASSERT_EQ (values.size(), 1024u);
    EXPECT_TRUE (allAtFloor (values));
}
