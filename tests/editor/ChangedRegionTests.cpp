/*
 * Checks that the changed region computed from two spectrum scenes covers what must be repainted.
 * A fixture builds a busy processor, captures scenes with take() and renders whole frames with
 * frame(). Each test captures a scene, changes the processor or the GUI config, captures again and
 * hands both scenes to ChangedRegion. Table-driven cases split changes that must repaint the whole
 * view from partial ones, where every device pixel that differs between two rendered frames must
 * fall inside the region's areas at several display scales. A last test shows that this pixel
 * check does fail when the areas are cut short.
 */
#include "EditorTestSupport.h"

#include "editor/ChangedRegion.h"
#include "editor/SpectrumComponent.h"
#include "support/BusySpectrumScene.h"
#include "support/ImageDifference.h"
#include "support/NamedCases.h"

#include <functional>

namespace
{
using KelvarisLum::ChangedRegion;
using KelvarisLum::SpectrumScene;
using View = KelvarisLumAudioProcessorEditor::SpectrumComponent;

// Placed away from the origin, so tests must convert between view-local area coordinates and
// window pixels; its right and bottom edges are 920 and 680.
const juce::Rectangle<int> viewBounds { 5, 60, 915, 620 };

/** A processor with spectra, nodes and both grids, and its scenes before and after a change. */
class SceneChange : public ::testing::Test
{
public:
    // The processor state every test starts from is built here, before any take() or frame().
    SceneChange() { KelvarisLumTesting::makeBusySpectrumScene (processor); }

    // Captures the scene at the view's own size, 915 by 620, with a fresh scratch each call, so
    // two takes differ only through changes to the processor or the config.
    SpectrumScene take() const
    {
        SpectrumScene scene;
        SpectrumScene::Scratch scratch;
        SpectrumScene::take (scene, scratch, processor, config, viewBounds.getWidth(), viewBounds.getHeight());
        return scene;
    }

    /** New analyser frames: another tone over the noise. */
    void moveTraces (double hz)
    {
        // Analysis is switched on only for these blocks so the analysers take in the tone, and off
        // again before the caller renders or takes a scene.
        processor.analysisEnabled.store (true);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        // Eight blocks of 512 give 4096 samples; the phase runs on across blocks because the
        // sample index counts from the first block, at the fixed 48000 Hz in the formula.
        for (int block = 0; block < 8; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto value = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) (block * 512 + i) / 48000.0);
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
            }

            processor.processBlock (buffer, midi);
        }

        processor.analysisEnabled.store (false);
    }

protected:

    /** The view's whole frame of the processor's current state, as the window shows it. */
    juce::Image frame (float scale)
    {
        View view (processor, config);
        view.setBounds (viewBounds);
        // The image spans from the window origin to the view's far corner, scaled: at 1.5 that is
        // 1380 by 1020 pixels, so device coordinates match the window's.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) viewBounds.getRight() * scale),
                           juce::roundToInt ((float) viewBounds.getBottom() * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // The scale is applied first, then clip and origin in logical units, so the view paints
        // into its bounds as it would in the window at that display scale.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (viewBounds);
        g.setOrigin (viewBounds.getPosition());
        view.paint (g);
        return image;
    }

    KelvarisLumAudioProcessor processor;
    KelvarisLum::GuiConfig config = EditorTestSupport::makeConfig();
};

bool coversWholeView (const ChangedRegion& region)
{
    // Region areas are in view-local coordinates, so the whole view is the bounds moved to a zero
    // origin.
    return region.getAreas().containsRectangle (viewBounds.withZeroOrigin());
}

//============================================================================== what changes the whole view
struct WholeViewCase
{
    const char* name;
    std::function<void (KelvarisLumAudioProcessor&, KelvarisLum::GuiConfig&)> change;
};

// GoogleTest prints a parameter through PrintTo, so failure messages show the case name instead of
// raw bytes.
void PrintTo (const WholeViewCase& c, std::ostream* os) { *os << c.name; }

class ChangesOfTheWholeView : public SceneChange, public ::testing::WithParamInterface<WholeViewCase> {};

// Each case makes one change between two takes and expects the region to hold the entire view.
TEST_P (ChangesOfTheWholeView, RepaintEverything)
{
    const auto before = take();
    GetParam().change (processor, config);
    EXPECT_TRUE (coversWholeView (ChangedRegion (before, take())));
}

INSTANTIATE_TEST_SUITE_P (Table, ChangesOfTheWholeView, ::testing::Values (
    WholeViewCase { "theme_colour", [] (auto&, KelvarisLum::GuiConfig& c) { c.colours["grid"] = juce::Colour (0xff405060); } },
    WholeViewCase { "trace_colour", [] (auto&, KelvarisLum::GuiConfig& c) { c.colours["cyan"] = juce::Colour (0xff20a0f0); } },
    WholeViewCase { "node_style", [] (auto&, KelvarisLum::GuiConfig& c) { c.spectrumStyle.nodeRadius += 1.0f; } },
    WholeViewCase { "root", [] (KelvarisLumAudioProcessor& p, auto&) { EditorTestSupport::setParameter (p, "rootNote", 3.0f); } },
    WholeViewCase { "note_grid_off", [] (KelvarisLumAudioProcessor& p, auto&) { EditorTestSupport::setParameter (p, "noteSnap", 0.0f); } },
    WholeViewCase { "harmonic_grid_off", [] (KelvarisLumAudioProcessor& p, auto&) { EditorTestSupport::setParameter (p, "harmonicSnap", 0.0f); } },
    WholeViewCase { "lowest_node", [] (KelvarisLumAudioProcessor& p, auto&) { p.setNode (0, 33.0f, 0.0f); } },
    // The bins move along the axis.
    WholeViewCase { "sample_rate", [] (KelvarisLumAudioProcessor& p, auto&) { p.prepareToPlay (44100.0, 512); } }),
    KelvarisLumTesting::NamedCase());

// The second scene is taken at 700 by 400 instead of the view size; the region must contain that
// whole new size from the origin.
TEST_F (SceneChange, ResizeRepaintsTheNewSize)
{
    const auto before = take();
    SpectrumScene after;
    SpectrumScene::Scratch scratch;
    SpectrumScene::take (after, scratch, processor, config, 700, 400);

    EXPECT_TRUE (ChangedRegion (before, after).getAreas().containsRectangle ({ 700, 400 }));
}

// With both grids off, the root note no longer changes anything drawn, and moving the lowest node,
// which repaints everything in the table above, should touch only part of the view.
TEST_F (SceneChange, GridsNotShownIgnoreTheirSettings)
{
    EditorTestSupport::setParameter (processor, "noteSnap", 0.0f);
    EditorTestSupport::setParameter (processor, "harmonicSnap", 0.0f);
    const auto before = take();

    EditorTestSupport::setParameter (processor, "rootNote", 5.0f);
    // The gain is read back from the current node, so only the frequency changes.
    processor.setNode (0, 33.0f, processor.copyNodes()[0].gainDb);

    // Only the moved node's marker.
    const auto region = ChangedRegion (before, take());
    EXPECT_FALSE (region.isEmpty());
    EXPECT_FALSE (coversWholeView (region));
}

TEST_F (SceneChange, TheSameSceneChangesNothing)
{
    // Two takes of an unchanged processor must compare equal, giving an empty region.
    EXPECT_TRUE (ChangedRegion (take(), take()).isEmpty());
}

//============================================================================== every changed pixel is covered
struct PartialCase
{
    const char* name;
    std::function<void (SceneChange&, KelvarisLumAudioProcessor&)> change;
    float scale;
};

void PrintTo (const PartialCase& c, std::ostream* os) { *os << c.name; }

class PartialChanges : public SceneChange, public ::testing::WithParamInterface<PartialCase>
{
protected:
    /** Device pixels that differ between the two frames and lie in none of the areas. */
    int pixelsOutside (const juce::RectangleList<int>& areas, const juce::Image& before, const juce::Image& after) const
    {
        const auto scale = GetParam().scale;
        juce::RectangleList<int> pixels;

        // Areas are moved to window coordinates, scaled to device pixels and rounded outward, so a
        // partly covered pixel counts; an area at (10, 20) sized 3 by 3 at scale 1.5 becomes
        // (22.5, 120, 4.5, 4.5), held by (22, 120, 5, 5).
        for (const auto& area : areas)
            pixels.add ((area + viewBounds.getPosition()).toFloat().transformedBy (juce::AffineTransform::scale (scale))
                            .getSmallestIntegerContainer());

        int outside = 0;

        // Every pixel of the frame is compared, including those outside the view, where nothing
        // should differ.
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y) && ! pixels.containsPoint ({ x, y }))
                    ++outside;

        return outside;
    }
};

// The frames must show the change before the region is checked, so a change that draws nothing
// cannot pass; the region must hold every differing pixel yet stay short of the whole view.
TEST_P (PartialChanges, AreasHoldEveryPixelThatChangesAndLittleElse)
{
    const auto scale = GetParam().scale;
    const auto sceneBefore = take();
    const auto before = frame (scale);

    GetParam().change (*this, processor);
    const auto after = frame (scale);
    // Frame and scene are both captured before and after the same change, keeping the rendered
    // pixels and the region in step.
    const ChangedRegion region (sceneBefore, take());

    ASSERT_GT (KelvarisLumTesting::compareImages (before, after).differingPixels, 0) << "the change shows";
    EXPECT_EQ (pixelsOutside (region.getAreas(), before, after), 0);
    EXPECT_FALSE (coversWholeView (region));
}

INSTANTIATE_TEST_SUITE_P (Table, PartialChanges, ::testing::Values (
    PartialCase { "traces_x1", [] (SceneChange& s, auto&) { s.moveTraces (1700.0); }, 1.0f },
    PartialCase { "traces_x1_25", [] (SceneChange& s, auto&) { s.moveTraces (1700.0); }, 1.25f },
    PartialCase { "traces_x1_5", [] (SceneChange& s, auto&) { s.moveTraces (300.0); }, 1.5f },
    PartialCase { "traces_x2", [] (SceneChange& s, auto&) { s.moveTraces (5000.0); }, 2.0f },
    PartialCase { "node_moved_x1_5", [] (SceneChange&, KelvarisLumAudioProcessor& p) { p.setNode (9, 300.0f, 20.0f); }, 1.5f },
    PartialCase { "node_removed_x1_25", [] (SceneChange&, KelvarisLumAudioProcessor& p) { p.removeNode (20); }, 1.25f },
    PartialCase { "selection_x2", [] (SceneChange&, KelvarisLumAudioProcessor& p)
                  { const juce::SpinLock::ScopedLockType lock (p.nodeLock); p.selectedNode = 4; }, 2.0f },
    // Ghost markers follow the spread around the lowest node; the nodes stay.
    PartialCase { "ghosts_x1_5", [] (SceneChange&, KelvarisLumAudioProcessor& p)
                  { KelvarisLumTest::setParameter (p, "stereoSpreadCents", 0.0f); }, 1.5f }),
    KelvarisLumTesting::NamedCase());

TEST_F (SceneChange, CoverageCheckCatchesAreasThatAreTooSmall)
{
    // The check of the table above, on areas a quarter of their height short at either side.
    const auto sceneBefore = take();
    const auto before = frame (1.5f);
    moveTraces (1700.0);
    const auto after = frame (1.5f);

    juce::RectangleList<int> tooSmall;

    // reduced (0, h / 4) trims a quarter of the height from the top and from the bottom: an area
    // 40 high keeps only its middle 20.
    for (const auto& area : ChangedRegion (sceneBefore, take()).getAreas())
        tooSmall.add (area.reduced (0, area.getHeight() / 4));

    int outside = 0;

    // Here the mapping runs the other way: each device pixel is divided by the scale, truncated
    // and shifted into view coordinates before the lookup.
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y)
                && ! tooSmall.containsPoint ((juce::Point<float> ((float) x, (float) y) / 1.5f).toInt() - viewBounds.getPosition()))
                ++outside;

    // At least one changed pixel must escape the shortened areas, showing the comparison can fail.
    EXPECT_GT (outside, 0);
}
} // namespace
