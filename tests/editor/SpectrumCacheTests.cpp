#include "EditorTestSupport.h"

#include "editor/CachedLayer.h"
#include "editor/GridLines.h"
#include "editor/SpectrumBackground.h"
#include "editor/SpectrumComponent.h"
#include "support/BusySpectrumScene.h"
#include "support/EmbeddedLayoutBounds.h"
#include "support/ImageDifference.h"
#include "support/NamedCases.h"
#include "support/SpectrumFrameAsBefore.h"

#include <functional>

namespace
{
using View = KelvarisLumAudioProcessorEditor::SpectrumComponent;
using KelvarisLum::SpectrumBackground;

const juce::Colour editorBackground (0xff13141b);

using KelvarisLumTesting::compareImages;

/** Where the editor at its design size places the view. */
const juce::Rectangle<int> viewInEditor = EmbeddedLayoutBounds::atDesignSize().at ("spectrum");

/** A frame as the window draws it: the editor's background, then the view's frame at its
    bounds in the editor (clip, then origin, as the framework paints a child), on a device of
    this pixel scale, into a window image of this format (ARGB where the X server shares memory
    with the program, else RGB). At a fractional scale the view's edges and its inside fall
    between device pixels. */
juce::Image renderFrame (juce::Rectangle<int> viewBounds, float scale, juce::Image::PixelFormat format, juce::Colour beneath,
                         const std::function<void (juce::Graphics&)>& paintView)
{
    juce::Image image (format, juce::roundToInt ((float) (viewBounds.getRight() + 7) * scale),
                       juce::roundToInt ((float) (viewBounds.getBottom() + 5) * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (beneath);
    g.reduceClipRegion (viewBounds);
    g.setOrigin (viewBounds.getPosition());
    paintView (g);
    return image;
}

/** The busiest view: both traces, both grids with every chromatic note, 32 nodes with ghosts. */
class SpectrumCache : public ::testing::Test
{
protected:
    SpectrumCache()
    {
        KelvarisLumTesting::makeBusySpectrumScene (processor);
        view.setBounds (viewInEditor);
    }

    juce::Image renderCached (float scale, juce::Image::PixelFormat format = juce::Image::ARGB)
    {
        return renderFrame (view.getBounds(), scale, format, config.colour ("background"), [this] (juce::Graphics& g) { view.paint (g); });
    }

    /** The frame as the view drew it before anything was kept between paints. */
    juce::Image renderAsBefore (float scale, juce::Image::PixelFormat format = juce::Image::ARGB)
    {
        return renderFrame (view.getBounds(), scale, format, config.colour ("background"), [this] (juce::Graphics& g)
                            { KelvarisLumTesting::SpectrumFrameAsBefore (processor, config).paint (g, view.getWidth(), view.getHeight()); });
    }

    KelvarisLumAudioProcessor processor;
    KelvarisLum::GuiConfig config = EditorTestSupport::makeConfig();
    View view { processor, config };
};

struct Device
{
    const char* name;
    float scale;
    juce::Image::PixelFormat windowImage;
    juce::Rectangle<int> viewBounds;
};

void PrintTo (const Device& d, std::ostream* os) { *os << d.name; }

class SpectrumCacheOnDevice : public SpectrumCache, public ::testing::WithParamInterface<Device> {};

TEST_P (SpectrumCacheOnDevice, CachedFrameHasThePixelsOfTheFrameAsBefore)
{
    const auto& device = GetParam();
    view.setBounds (device.viewBounds);

    // The first frame fills the cache; the second is drawn from it.
    for (const auto* frame : { "first", "second" })
    {
        SCOPED_TRACE (frame);
        const auto difference = compareImages (renderCached (device.scale, device.windowImage),
                                              renderAsBefore (device.scale, device.windowImage));
        EXPECT_EQ (difference.differingPixels, 0) << difference;
    }
}

// The scales a display or a host reports (Windows' usual settings, fractional desktop scaling)
// with the view where the editor places it, so that its edges and its inside fall between
// device pixels; at the context's origin; two views for which a picture drawn from its own
// origin and moved by whole pixels onto the device gets a few pixels' rounding wrong, even at
// scale 2; and a view partly left of and above the device, which the cache leaves to be drawn
// directly.
const juce::Rectangle<int> atOrigin = viewInEditor.withZeroOrigin();

INSTANTIATE_TEST_SUITE_P (Table, SpectrumCacheOnDevice, ::testing::Values (
    Device { "argb_x1", 1.0f, juce::Image::ARGB, viewInEditor },
    Device { "argb_x1_25", 1.25f, juce::Image::ARGB, viewInEditor },
    Device { "argb_x1_5", 1.5f, juce::Image::ARGB, viewInEditor },
    Device { "argb_x1_75", 1.75f, juce::Image::ARGB, viewInEditor },
    Device { "argb_x2", 2.0f, juce::Image::ARGB, viewInEditor },
    Device { "rgb_x1", 1.0f, juce::Image::RGB, viewInEditor },
    Device { "rgb_x1_25", 1.25f, juce::Image::RGB, viewInEditor },
    Device { "rgb_x1_5", 1.5f, juce::Image::RGB, viewInEditor },
    Device { "rgb_x1_75", 1.75f, juce::Image::RGB, viewInEditor },
    Device { "rgb_x2", 2.0f, juce::Image::RGB, viewInEditor },
    Device { "argb_x1_at_origin", 1.0f, juce::Image::ARGB, atOrigin },
    Device { "argb_x1_5_at_origin", 1.5f, juce::Image::ARGB, atOrigin },
    Device { "argb_x1_25_rounding", 1.25f, juce::Image::ARGB, { 9, 57, 880, 600 } },
    Device { "argb_x2_rounding", 2.0f, juce::Image::ARGB, { 0, 57, 1915, 1020 } },
    Device { "argb_x1_5_partly_off_the_device", 1.5f, juce::Image::ARGB, { -40, -30, 915, 620 } }),
    KelvarisLumTesting::NamedCase());

TEST_F (SpectrumCache, BackgroundIsDrawnAgainOnlyWhenItChanges)
{
    for (int frame = 0; frame < 3; ++frame)
        renderCached (1.0f);

    EXPECT_EQ (view.getBackgroundRenderCount(), 1);

    // Parameters and nodes lie above the background; they never touch it.
    EditorTestSupport::setParameter (processor, "rootNote", 4.0f);
    processor.addNode (70.0f, 3.0f);
    renderCached (1.0f);
    EXPECT_EQ (view.getBackgroundRenderCount(), 1);

    config.colours["grid"] = juce::Colour (0xff405060);
    renderCached (1.0f);
    EXPECT_EQ (view.getBackgroundRenderCount(), 2);
}

//============================================================================== every input in turn
struct InputChange
{
    const char* name;
    std::function<void (View&, KelvarisLum::GuiConfig&, KelvarisLumAudioProcessor&, float& scale)> apply;
    float scale = 1.0f;   // the device's scale before the change
};

void PrintTo (const InputChange& c, std::ostream* os) { *os << c.name; }

class SpectrumCacheInput : public SpectrumCache, public ::testing::WithParamInterface<InputChange> {};

TEST_P (SpectrumCacheInput, NextFrameShowsTheChange)
{
    auto scale = GetParam().scale;
    const auto before = renderCached (scale);

    GetParam().apply (view, config, processor, scale);
    const auto reference = renderAsBefore (scale);
    const auto cached = renderCached (scale);

    // The change is visible at all, and the cached frame shows it as the reference does. (A new
    // size or scale makes images of another size, which counts as visible by itself; for those
    // rows the second check is the one that matters.)
    EXPECT_GT (compareImages (before, reference).largest, 0);
    const auto difference = compareImages (cached, reference);
    EXPECT_EQ (difference.largest, 0) << difference;
}

void setSwitch (KelvarisLumAudioProcessor& p, const char* id, bool on) { EditorTestSupport::setParameter (p, id, on ? 1.0f : 0.0f); }

INSTANTIATE_TEST_SUITE_P (Table, SpectrumCacheInput, ::testing::Values (
    InputChange { "size", [] (View& v, auto&, auto&, float&) { v.setSize (880, 600); } },
    InputChange { "scale", [] (View&, auto&, auto&, float& scale) { scale = 2.0f; } },
    InputChange { "fractional_scale", [] (View&, auto&, auto&, float& scale) { scale = 1.25f; }, 1.5f },
    // At 1.5 a move by one unit puts the view's origin half a device pixel away.
    InputChange { "position", [] (View& v, auto&, auto&, float&) { v.setTopLeftPosition (v.getX() + 1, v.getY()); }, 1.5f },
    InputChange { "theme_colour", [] (View&, KelvarisLum::GuiConfig& c, auto&, float&) { c.colours["panelStrong"] = juce::Colour (0xff302030); } },
    InputChange { "label_font", [] (View&, KelvarisLum::GuiConfig& c, auto&, float&) { c.gridLabelFont.size += 3.0f; } },
    InputChange { "style_value", [] (View&, KelvarisLum::GuiConfig& c, auto&, float&) { c.spectrumStyle.graphPaddingX += 6.0f; } },
    InputChange { "root", [] (View&, auto&, KelvarisLumAudioProcessor& p, float&) { EditorTestSupport::setParameter (p, "rootNote", 7.0f); } },
    InputChange { "mode", [] (View&, auto&, KelvarisLumAudioProcessor& p, float&) { EditorTestSupport::setParameter (p, "mode", 3.0f); } },
    InputChange { "filter", [] (View&, auto&, KelvarisLumAudioProcessor& p, float&) { EditorTestSupport::setParameter (p, "noteGridFilter", 2.0f); } },
    InputChange { "notes_switch", [] (View&, auto&, KelvarisLumAudioProcessor& p, float&) { setSwitch (p, "noteSnap", false); } },
    InputChange { "harmonics_switch", [] (View&, auto&, KelvarisLumAudioProcessor& p, float&) { setSwitch (p, "harmonicSnap", false); } },
    InputChange { "lowest_node", [] (View&, auto&, KelvarisLumAudioProcessor& p, float&) { p.setNode (0, 41.0f, -16.0f); } }),
    KelvarisLumTesting::NamedCase());

//============================================================================== lines without stroking
TEST (SpectrumNoteLines, FilledLineHasTheStrokedLinesPixels)
{
    // A graph whose edges and lines fall between pixels, drawn away from the context's origin.
    const juce::Rectangle<float> graph (14.0f, 12.3f, 300.0f, 96.55f);
    const juce::Colour colour = juce::Colour (0xff7fd6c2).withAlpha (0.5f);
    const juce::Point<int> origin (3, 5);

    const auto image = [] (float scale)
    {
        juce::Image result (juce::Image::ARGB, juce::roundToInt (340.0f * scale), juce::roundToInt (120.0f * scale), true,
                            juce::SoftwareImageType());
        juce::Graphics (result).fillAll (editorBackground);
        return result;
    };

    for (const auto scale : { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 4.0f })
    {
        for (const auto thickness : { 0.6f, 1.0f, 1.35f, 1.45f, 2.0f })
        {
            SCOPED_TRACE ("scale " + std::to_string (scale) + ", thickness " + std::to_string (thickness));
            const auto xs = [] (int i) { return 20.0f + 7.0131f * (float) i; };

            auto stroked = image (scale);
            {
                juce::Graphics g (stroked);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setOrigin (origin);
                g.setColour (colour);

                for (int i = 0; i < 40; ++i)
                    g.drawLine (xs (i), graph.getY(), xs (i), graph.getBottom(), thickness);
            }

            // The same lines in device pixels, from the transform the stroked ones were drawn with.
            auto filled = image (scale);
            {
                juce::Graphics g (filled);
                const auto toDevice = juce::AffineTransform::translation (origin.toFloat()).followedBy (juce::AffineTransform::scale (scale));
                g.setColour (colour);

                for (int i = 0; i < 40; ++i)
                    KelvarisLum::Spectrum::fillVerticalLine (g, filled.getBounds(), toDevice, xs (i), thickness, graph);
            }

            const auto difference = compareImages (filled, stroked);
            EXPECT_EQ (difference.largest, 0) << difference;
        }
    }
}

//============================================================================== the comparison can fail
/** A background whose comparison forgets everything but the size: a cache keyed on it keeps
    showing colours the description no longer has. */
struct SizeOnlyBackground : SpectrumBackground
{
    bool operator== (const SizeOnlyBackground& o) const { return width == o.width && height == o.height; }
};

TEST (SpectrumCacheComparison, CatchesAStaleBackground)
{
    auto config = EditorTestSupport::makeConfig();
    const auto describe = [&] { return SizeOnlyBackground { SpectrumBackground::describe (config, 600, 300) }; };

    const auto draw = [] (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, 600, 300, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (editorBackground);
        paint (g);
        return image;
    };

    KelvarisLum::CachedLayer<SizeOnlyBackground> stale;
    KelvarisLum::CachedLayer<SpectrumBackground> sound;
    const juce::Component atOrigin;
    draw ([&] (juce::Graphics& g) { stale.draw (g, atOrigin, describe()); sound.draw (g, atOrigin, describe()); });

    config.colours["grid"] = juce::Colour (0xffa0b0c0);
    const auto reference = draw ([&] (juce::Graphics& g) { describe().draw (g); });

    EXPECT_GT (compareImages (draw ([&] (juce::Graphics& g) { stale.draw (g, atOrigin, describe()); }), reference).largest, 0);
    EXPECT_EQ (compareImages (draw ([&] (juce::Graphics& g) { sound.draw (g, atOrigin, describe()); }), reference).largest, 0);
}
} // namespace
