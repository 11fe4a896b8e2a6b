#include "EditorTestSupport.h"

#include "editor/LabeledKnob.h"
#include "editor/SpectrumComponent.h"
#include "editor/SpectrumMapping.h"
#include "support/NamedCases.h"

namespace
{
using EditorTestSupport::blend;
using EditorTestSupport::coloursNear;
using EditorTestSupport::describe;
namespace Spectrum = KelvarisLum::Spectrum;

const juce::Colour background (11, 13, 20);

#define EXPECT_PIXEL_NEAR(image, x, y, expected, tolerance)                                                 \
    do                                                                                                      \
    {                                                                                                       \
        const auto actualPixel = (image).getPixelAt ((x), (y));                                             \
        EXPECT_TRUE (coloursNear (actualPixel, (expected), (tolerance)))                                    \
            << "pixel (" << (x) << ", " << (y) << ") is " << describe (actualPixel)                        \
            << ", expected " << describe (expected);                                                        \
    } while (false)

/** The panel gradient's colour at a pixel centre of a view of this size. */
juce::Colour gradientAt (const KelvarisLum::GuiConfig& config, float width, float height, int x, int y)
{
    const juce::Point<float> p ((float) x + 0.5f, (float) y + 0.5f);
    const auto proportion = (p.x * width + p.y * height) / (width * width + height * height);
    return config.colour ("panel").interpolatedWith (config.colour ("panelStrong"), proportion);
}

class SpectrumRendering : public ::testing::Test
{
protected:
    SpectrumRendering()
    {
        view.setBounds (0, 0, 1028, 524);
        processor.addNode (1000.0f, 0.0f);
        processor.addNode (200.0f, -6.0f);

        const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
        processor.selectedNode = 0;
    }

    juce::Image snapshot() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }

    KelvarisLumAudioProcessor processor;
    KelvarisLum::GuiConfig config = EditorTestSupport::makeConfig();
    KelvarisLumAudioProcessorEditor::SpectrumComponent view { processor, config };
};

TEST_F (SpectrumRendering, PanelGridAndNodesHaveTheirThemeColours)
{
    const auto image = snapshot();
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    EditorTestSupport::writePng (image, EditorTestSupport::snapshotFile ("spectrum-view.png"));

    // The rounded corner shows the editor's background, which the opaque view paints itself;
    // the gradient runs from "panel" (top left) to "panelStrong".
    EXPECT_TRUE (view.isOpaque());
    EXPECT_PIXEL_NEAR (image, 0, 0, config.colour ("background"), 0);
    EXPECT_PIXEL_NEAR (image, 4, 30, gradientAt (config, w, h, 4, 30), 2);
    EXPECT_PIXEL_NEAR (image, 1022, 300, gradientAt (config, w, h, 1022, 300), 2);
    EXPECT_LT (image.getPixelAt (4, 30).getBlue(), image.getPixelAt (1022, 300).getBlue());

    // The border covers the outermost pixel column.
    EXPECT_PIXEL_NEAR (image, 0, 262, config.colour ("border"), 2);

    // The 1 kHz line is one whole pixel wide at round (14 + 566.33).
    EXPECT_PIXEL_NEAR (image, 580, 100, config.colour ("grid"), 1);
    EXPECT_PIXEL_NEAR (image, 582, 100, gradientAt (config, w, h, 582, 100), 2);

    // The +12 dB line at y = 137.
    EXPECT_PIXEL_NEAR (image, 300, 137, config.colour ("grid"), 1);

    // Selected node in "yellow", the other in "mint"; neither has a ghost.
    EXPECT_PIXEL_NEAR (image, 580, 262, config.colour ("yellow"), 1);
    EXPECT_PIXEL_NEAR (image, 347, 324, config.colour ("mint"), 1);
    EXPECT_PIXEL_NEAR (image, 449, 320, gradientAt (config, w, h, 449, 320), 2);
}

TEST_F (SpectrumRendering, GhostMarkerShowsWhereTransposedNodeSounds)
{
    EditorTestSupport::setParameter (processor, "freqOffsetSemitones", 12.0f);
    const auto image = snapshot();
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();

    // The 200 Hz node sounds at 400 Hz, 100.3 pixels further right.
    const auto expected = blend (gradientAt (config, w, h, 449, 320), config.colour ("mint"), config.spectrumStyle.ghostAlpha);
    EXPECT_PIXEL_NEAR (image, 449, 320, expected, 2);
}

TEST_F (SpectrumRendering, NoteGridMarksRootInMint)
{
    EditorTestSupport::setParameter (processor, "noteSnap", 1.0f);
    EditorTestSupport::setParameter (processor, "rootNote", 9.0f);
    const auto image = snapshot();
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();

    // A3 = 220 Hz, the root, drawn two pixels wide centred on its unrounded x.
    const auto x = 14.0f + Spectrum::frequencyToX (220.0f, 1000.0f);
    const auto px = (int) std::floor (x);
    const auto alpha = std::min (2.8f * config.spectrumStyle.noteGridAlpha, 0.58f);
    const auto covered = blend (gradientAt (config, w, h, px, 60), config.colour ("mint"), alpha);
    EXPECT_PIXEL_NEAR (image, px, 60, covered, 3);
}

TEST_F (SpectrumRendering, ShowcaseWithSpectraAndBothGrids)
{
    // Feed the analysers a second of noise and two tones so that both traces show.
    processor.prepareToPlay (44100.0, 512);
    processor.analysisEnabled.store (true);
    EditorTestSupport::setParameter (processor, "noteSnap", 1.0f);
    EditorTestSupport::setParameter (processor, "harmonicSnap", 1.0f);
    EditorTestSupport::setParameter (processor, "mode", 1.0f);
    EditorTestSupport::setParameter (processor, "stereoSpreadCents", 40.0f);

    juce::Random random (42);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;

    for (int block = 0; block < 90; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            phase += 2.0 * juce::MathConstants<double>::pi / 44100.0;
            const auto tone = 0.3 * std::sin (220.0 * phase) + 0.1 * std::sin (3300.0 * phase);
            const auto sample = (float) tone + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        processor.processBlock (buffer, midi);
    }

    const auto image = snapshot();
    ASSERT_TRUE (EditorTestSupport::writePng (image, EditorTestSupport::snapshotFile ("spectrum-view-showcase.png")));

    // The input trace's 220 Hz peak rises well above the floor: some cyan or yellow trace
    // pixel lies in the upper half of the graph near 220 Hz.
    const auto x = juce::roundToInt (14.0f + Spectrum::frequencyToX (220.0f, 1000.0f));
    bool traceAbove = false;

    for (int y = 12; y < 262 && ! traceAbove; ++y)
        for (int dx = -2; dx <= 2; ++dx)
            traceAbove = traceAbove || image.getPixelAt (x + dx, y).getBrightness() > 0.45f;

    EXPECT_TRUE (traceAbove);
}

TEST (SpectrumRenderingEdgeCases, TinyViewDrawsNoGraphButDoesNotFail)
{
    KelvarisLumAudioProcessor processor;
    const auto config = EditorTestSupport::makeConfig();
    KelvarisLumAudioProcessorEditor::SpectrumComponent view (processor, config);
    view.setBounds (0, 0, 20, 16);
    processor.addNode (1000.0f, 0.0f);
    EditorTestSupport::setParameter (processor, "harmonicSnap", 1.0f);

    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getWidth(), 20);
    EXPECT_EQ (image.getHeight(), 16);
}

//============================================================================== knob
class KnobRendering : public ::testing::Test
{
protected:
    KnobRendering()
    {
        config.knobStyle.labelPosition = "left";
        config.knobStyle.valuePosition = "right";
        config.knobStyle.valueHeight = 15;

        knob.setBounds (0, 0, 220, 74);
        knob.setRange (-48.0, 48.0);
        knob.setValue (0.0, juce::dontSendNotification);
        knob.valueSuffix = " st";
    }

    juce::Image render()
    {
        juce::Image image (juce::Image::RGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        knob.paintEntireComponent (g, true);
        return image;
    }

    /** The horizontal extent of pixels brighter than the background inside an area; empty when none. */
    static juce::Range<int> brightColumns (const juce::Image& image, juce::Rectangle<int> area)
    {
        int first = -1, last = -1;

        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (image.getPixelAt (x, y).getRed() > 90)
                {
                    first = first < 0 ? x : first;
                    last = x;
                }

        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    }

    KelvarisLum::GuiConfig config = EditorTestSupport::makeConfig();
    KelvarisLumAudioProcessorEditor::LabeledKnob knob { "Freq", "blue", config };
};

TEST_F (KnobRendering, DialArcsPointerAndTextsAreWhereTheStyleSays)
{
    const auto image = render();
    EditorTestSupport::writePng (image, EditorTestSupport::snapshotFile ("labeled-knob.png"));

    // Background disc inside the arcs, below the pointer.
    EXPECT_PIXEL_NEAR (image, 110, 50, blend (background, config.colour ("panelStrong"), config.knobStyle.backgroundAlpha), 2);

    // Value arc at 1.6 pi (left of the top) in the accent; track at 2.4 pi (right of the top).
    EXPECT_PIXEL_NEAR (image, 86, 29, config.colour ("blue"), 2);
    EXPECT_PIXEL_NEAR (image, 133, 29, config.colour ("border").brighter (0.2f), 2);

    // Pointer straight up at the middle of the range.
    EXPECT_PIXEL_NEAR (image, 110, 25, config.colour ("stroke"), 3);

    // The caption sits against the dial on the right of its strip, the value on the left of its own.
    const auto caption = brightColumns (image, { 0, 0, 58, 74 });
    const auto value = brightColumns (image, { 162, 0, 58, 74 });
    ASSERT_FALSE (caption.isEmpty());
    ASSERT_FALSE (value.isEmpty());
    EXPECT_GE (caption.getEnd(), 54);
    EXPECT_GT (caption.getStart(), 10);
    EXPECT_LE (value.getStart(), 166);
    EXPECT_LT (value.getEnd(), 215);
}

TEST_F (KnobRendering, AccentNotInThemeDrawsFallbackColour)
{
    knob.accentColourName = "notAColour";
    const auto image = render();
    EXPECT_PIXEL_NEAR (image, 86, 29, juce::Colour (245, 247, 251), 2);
}

TEST_F (KnobRendering, CaptionWiderThanKnobLeavesOnlyTheCaption)
{
    config.knobStyle.sideTextWidth = 400;
    const auto image = render();

    // The caption, right-justified in a strip as wide as the knob.
    const auto caption = brightColumns (image, { 0, 0, 220, 74 });
    ASSERT_FALSE (caption.isEmpty());
    EXPECT_GE (caption.getEnd(), 214);

    // No disc or arc anywhere: nothing of "panelStrong" or the accent blue.
    bool anyBlue = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            anyBlue = anyBlue || image.getPixelAt (x, y).getBlue() > image.getPixelAt (x, y).getRed() + 60;

    EXPECT_FALSE (anyBlue);
}
} // namespace

namespace
{
//============================================================================== harmonic and note grids
enum class Expect
{
    harmonicLine,
    panelOnly,
    gridLine
};

struct ColumnCheck
{
    int x;
    Expect expect;
};

struct HarmonicGridCase
{
    const char* name;
    float lowestHz;
    std::vector<ColumnCheck> columns;
};

void PrintTo (const HarmonicGridCase& c, std::ostream* os) { *os << c.name; }

class HarmonicGrid : public ::testing::TestWithParam<HarmonicGridCase> {};

TEST_P (HarmonicGrid, DrawsOnePixelLinesAtHarmonicsOfLowestNode)
{
    const auto& c = GetParam();
    KelvarisLumAudioProcessor processor;
    const auto config = EditorTestSupport::makeConfig();
    KelvarisLumAudioProcessorEditor::SpectrumComponent view (processor, config);
    view.setBounds (0, 0, 1028, 524);
    processor.addNode (c.lowestHz, -20.0f);
    EditorTestSupport::setParameter (processor, "harmonicSnap", 1.0f);

    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    const auto y = 200;

    for (const auto& column : c.columns)
    {
        const auto panel = gradientAt (config, w, h, column.x, y);
        const auto expected = column.expect == Expect::harmonicLine
                                ? blend (panel, config.colour ("yellow"), config.spectrumStyle.harmonicGridAlpha)
                                : (column.expect == Expect::gridLine ? config.colour ("grid") : panel);
        EXPECT_PIXEL_NEAR (image, column.x, y, expected, 2);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, HarmonicGrid, ::testing::Values (
    // 300 Hz and 400 Hz at columns 406 and 448; nothing at 350 Hz (column 428).
    HarmonicGridCase { "lowest_100", 100.0f, { { 406, Expect::harmonicLine }, { 448, Expect::harmonicLine }, { 428, Expect::panelOnly } } },
    // Harmonic 64 (1280 Hz) at column 616 is the last; 65 (1300 Hz, column 618) is not drawn.
    HarmonicGridCase { "stops_at_harmonic_64", 20.0f, { { 616, Expect::harmonicLine }, { 618, Expect::panelOnly } } },
    // 18 Hz itself is skipped (the 20 Hz grid line stays plain); 36 Hz and 54 Hz are drawn.
    HarmonicGridCase { "lowest_below_20_starts_at_second", 18.0f,
                       { { 14, Expect::gridLine }, { 99, Expect::harmonicLine }, { 158, Expect::harmonicLine } } }),
    KelvarisLumTesting::NamedCase());

TEST (HarmonicGridAbsent, LowestAbove20kHzOrNoNodeDrawsNoHarmonicGrid)
{
    KelvarisLumAudioProcessor processor;
    const auto config = EditorTestSupport::makeConfig();
    KelvarisLumAudioProcessorEditor::SpectrumComponent view (processor, config);
    view.setBounds (0, 0, 600, 300);

    const auto render = [&] (bool harmonics)
    {
        EditorTestSupport::setParameter (processor, "harmonicSnap", harmonics ? 1.0f : 0.0f);
        return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    };

    const auto sameImages = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    EXPECT_TRUE (sameImages (render (true), render (false)));

    processor.addNode (20200.0f, 0.0f);
    EXPECT_TRUE (sameImages (render (true), render (false)));

    // And the comparison does see a harmonic grid when there is one.
    processor.addNode (1000.0f, 0.0f);
    EXPECT_FALSE (sameImages (render (true), render (false)));
}

TEST (NoteGridFilter, DrawsOnlyAllowedNotes)
{
    KelvarisLumAudioProcessor processor;
    const auto config = EditorTestSupport::makeConfig();
    KelvarisLumAudioProcessorEditor::SpectrumComponent view (processor, config);
    view.setBounds (0, 0, 1028, 524);
    EditorTestSupport::setParameter (processor, "noteSnap", 1.0f);
    EditorTestSupport::setParameter (processor, "mode", 1.0f);           // Major
    EditorTestSupport::setParameter (processor, "noteGridFilter", 1.0f); // Roots

    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    const auto y = 60;

    // C4 at column 386 in "mint"; D4 (columns 402 and 403) left out by the filter.
    const auto rootAlpha = std::min (2.8f * config.spectrumStyle.noteGridAlpha, 0.58f);
    EXPECT_PIXEL_NEAR (image, 386, y, blend (gradientAt (config, w, h, 386, y), config.colour ("mint"), rootAlpha), 3);
    EXPECT_PIXEL_NEAR (image, 402, y, gradientAt (config, w, h, 402, y), 2);
    EXPECT_PIXEL_NEAR (image, 403, y, gradientAt (config, w, h, 403, y), 2);
}
} // namespace
