#include "EditorTestFixture.h"
#include "EditorTestSupport.h"

#include "editor/SpectrumMapping.h"
#include "support/ImageDifference.h"
#include "support/LinuxWindowReplay.h"

#include <functional>

namespace
{
/** Counts the repaints a component asks for: the framework tells a component's cached image
    of every repaint before it passes the request on to the window. */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& counter) : count (counter) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

    int& count;
};

const char* const knobIds[] = { "freqOffset", "gain", "mix", "freqSpread", "stereoSpread", "steepness", "resonance", "noise" };

/** The editor on screen, with audio moving the analysers between ticks of its timer. */
class EditorRepaints : public EditorOnScreenTest
{
protected:
    void SetUp() override
    {
        EditorOnScreenTest::SetUp();
        processor->addNode (440.0f, 0.0f);
        tickWithAudio();

        count ("status");
        count ("match");

        for (const auto* id : knobIds)
            count (id);

        // Installing a counter repaints its component once.
        for (auto& entry : repaints)
            entry.second = 0;
    }

    void count (const char* id)
    {
        auto* component = access->child (id);
        ASSERT_NE (component, nullptr) << id;
        component->setCachedComponentImage (new RepaintCounter (repaints[id]));
    }

    int knobRepaints() const
    {
        int total = 0;

        for (const auto* id : knobIds)
            total += repaints.at (id);

        return total;
    }

    std::map<std::string, int> repaints;
};

TEST_F (EditorRepaints, TicksWithNewSpectraLeaveStatusLineAndKnobsAlone)
{
    const auto before = processor->getSpectrumVersion();

    for (int tick = 0; tick < 10; ++tick)
        tickWithAudio();

    ASSERT_NE (processor->getSpectrumVersion(), before);
    EXPECT_EQ (repaints["status"], 0);
    EXPECT_EQ (repaints["match"], 0);
    EXPECT_EQ (knobRepaints(), 0);
}

TEST_F (EditorRepaints, StatusLineRepaintsOnceWhenItsTextChanges)
{
    // The selected node moves, so its text in the status line changes once.
    processor->setNode (0, 880.0f, -3.0f);

    for (int tick = 0; tick < 5; ++tick)
        tickWithAudio();

    EXPECT_EQ (repaints["status"], 1);
    EXPECT_EQ (knobRepaints(), 0);
}

TEST_F (EditorRepaints, KnobRepaintsWhenItsValueChanges)
{
    setParameter ("mix", 0.3f);

    for (int tick = 0; tick < 5; ++tick)
        tickWithAudio();

    EXPECT_GE (repaints["mix"], 1);
    EXPECT_EQ (knobRepaints(), repaints["mix"]);
    EXPECT_EQ (repaints["status"], 0);
}
} // namespace

//============================================================================== the window's pixels, frame by frame

namespace
{
using KelvarisLumTesting::compareImages;
using SpectrumView = KelvarisLumAudioProcessorEditor::SpectrumComponent;

/** The editor painted as its Linux window paints it, frame after frame, beside what a window
    that repaints everything shows of the same state. A frame is what one tick of the timer
    does (the spectrum view asks for what changed) together with whatever else asked for a
    repaint since the last one, painted in one pass. */
class WindowFrames : public EditorWindowTest, public ::testing::WithParamInterface<double>
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        processor->addNode (110.0f, 6.0f);
        processor->addNode (1200.0f, -6.0f);
        processor->addNode (5000.0f, 0.0f);
        setParameter ("noise", 0.4f);
        setParameter ("noteSnap", 1.0f);
        setParameter ("harmonicSnap", 1.0f);
        access->refreshStatusAt (juce::Time::getMillisecondCounter());
        replay = std::make_unique<LinuxWindowReplay> (*editor, GetParam());
        replay->paintPending();
    }

    void TearDown() override
    {
        replay.reset();
        EditorWindowTest::TearDown();
    }

    SpectrumView& view() const { return dynamic_cast<SpectrumView&> (*access->child ("spectrum")); }

    /** Audio that moves the spectra: new analyser frames of a tone over the noise. */
    void audio (float hz = 440.0f) { feedSine (hz, 0.3f, 0.1); }

    /** A frame: what a tick of the timer asks for, then one pass of everything pending. */
    void frame()
    {
        // The parameter attachments move their controls asynchronously.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        view().repaintWhatChanged();
        access->refreshStatusAt (juce::Time::getMillisecondCounter());
        replay->paintPending();
    }

    /** What a window that repaints everything shows now: a second editor on the same processor,
        laid out at the same size and painted whole at the same scale. */
    juce::Image wholeRepaint()
    {
        juce::Image result;
        {
            KelvarisLumAudioProcessorEditor reference (*processor);
            reference.setSize (editor->getWidth(), editor->getHeight());
            KelvarisLumEditorTestAccess referenceAccess (reference);
            referenceAccess.layOut();
            referenceAccess.refreshStatusAt (juce::Time::getMillisecondCounter());
            LinuxWindowReplay whole (reference, replay->getScale());
            whole.paintPending();
            result = whole.screenImage().createCopy();
        }

        // The reference editor's end stops the analysers for every editor.
        processor->analysisEnabled.store (true);
        return result;
    }

    void expectWholeRepaintsPixels (const char* frameName)
    {
        SCOPED_TRACE (frameName);
        const auto difference = compareImages (replay->screenImage(), wholeRepaint());
        EXPECT_EQ (difference.differingPixels, 0) << difference;
    }

    /** The same within the spectrum view's pixels only. */
    void expectWholeRepaintsPixelsInTheView (const char* frameName)
    {
        SCOPED_TRACE (frameName);
        const auto viewPixels = (view().getBounds().toDouble() * replay->getScale()).getSmallestIntegerContainer();
        const auto difference = compareImages (replay->screenImage().getClippedImage (viewPixels),
                                               wholeRepaint().getClippedImage (viewPixels));
        EXPECT_EQ (difference.differingPixels, 0) << difference;
    }

    /** The share of the window's pixels the framework cleared and repainted in the last pass. */
    double shareRepaintedBy (const std::function<void()>& makeFrame)
    {
        const auto before = replay->clearedPixels;
        makeFrame();
        const auto& screen = replay->screenImage();
        return (double) (replay->clearedPixels - before) / (double) (screen.getWidth() * screen.getHeight());
    }

    void midiNote (int note)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processor->processBlock (buffer, midi);
    }

    std::unique_ptr<LinuxWindowReplay> replay;
};

double otherScale (double scale) { return scale == 1.0 ? 1.5 : scale == 1.25 ? 2.0 : scale == 1.5 ? 1.0 : 1.25; }

TEST_P (WindowFrames, EveryFrameHasThePixelsOfAWholeRepaint)
{
    expectWholeRepaintsPixels ("first frame");

    struct Step
    {
        const char* name;
        std::function<void()> change;
        // A button, knob or combo box outside the view repaints too. The framework paints a
        // control's shapes from where its pass's image lies: the curves of a rounded button
        // are flattened, and their points rounded, from coordinates that differ by the pass's
        // origin, so a few of the control's pixels can differ from a whole repaint's, whatever
        // the view does (they always shared passes with the view). The view's pixels are
        // compared, then the window is repainted whole.
        bool repaintsAControl = false;
    };

    const Step steps[] {
        { "moving traces", [&] { audio(); } },
        { "moving traces again", [&] { audio (1800.0f); } },
        { "a node moved by the processor", [&] { processor->setNode (1, 1500.0f, 3.0f); audio(); } },
        { "a node dragged", [&]
          {
              const auto graph = view().getGraphBounds();
              const auto at = [&] (float hz, float db)
              {
                  return juce::Point<float> (graph.getX() + KelvarisLum::Spectrum::frequencyToX (hz, graph.getWidth()),
                                             graph.getY() + KelvarisLum::Spectrum::gainToY (db, graph.getHeight()));
              };
              const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
              view().mouseDown (EditorTestSupport::makeMouseEvent (view(), at (5000.0f, 0.0f), left));
              view().mouseDrag (EditorTestSupport::makeMouseEvent (view(), at (6100.0f, -9.0f), left));
              view().mouseUp (EditorTestSupport::makeMouseEvent (view(), at (6100.0f, -9.0f), {}));
          } },
        { "ghosts moved by MIDI follow", [&] { setParameter ("midiFollow", 1.0f); midiNote (64); audio(); }, true },
        { "ghosts moved by the spread", [&] { setParameter ("freqSpread", 0.3f); }, true },
        { "another selection", [&] { const juce::SpinLock::ScopedLockType lock (processor->nodeLock); processor->selectedNode = 0; } },
        { "hold on", [&] { access->button ("hold").setToggleState (true, juce::sendNotificationSync); audio(); }, true },
        { "hovering over Bypass with held traces", [&] { access->button ("bypass").repaint(); audio (900.0f); }, true },
        { "hold off", [&] { access->button ("hold").setToggleState (false, juce::sendNotificationSync); audio (300.0f); }, true },
        { "hovering over Hold", [&] { access->button ("hold").repaint(); audio (2500.0f); }, true },
        { "lowest node moved, harmonics follow", [&] { processor->setNode (0, 95.0f, 6.0f); audio(); } },
        { "another root", [&] { access->combo ("rootCombo").setSelectedItemIndex (4, juce::sendNotificationSync); }, true },
        { "grid switched off", [&] { access->button ("notes").setToggleState (false, juce::sendNotificationSync); audio(); }, true },
        { "resized", [&]
          {
              editor->setSize (editor->getWidth() - 70, editor->getHeight() - 45);
              access->layOut();
              editor->repaint();
              audio();
          } },
        { "traces after the resize", [&] { audio (700.0f); } },
        { "another display scale", [&] { replay->setScale (otherScale (replay->getScale())); audio(); } },
        { "traces at that scale", [&] { audio (3300.0f); } },
        { "a node at that scale", [&] { processor->setNode (2, 250.0f, -12.0f); audio(); } },
    };

    for (const auto& step : steps)
    {
        step.change();
        frame();

        if (step.repaintsAControl)
        {
            expectWholeRepaintsPixelsInTheView (step.name);
            editor->repaint();
            replay->paintPending();
        }

        expectWholeRepaintsPixels (step.name);
    }
}

TEST_P (WindowFrames, NewSpectraRepaintOnlyTheBandsTheTracesCross)
{
    audio();
    frame();

    const auto share = shareRepaintedBy ([&] { audio (1800.0f); frame(); });
    EXPECT_GT (share, 0.0);
    EXPECT_LT (share, 0.35);
}

TEST_P (WindowFrames, AFrameWithoutTheChangedPartsShowsAStaleWindow)
{
    // Shows that the comparison catches a window left showing an old frame: a repaint of a
    // corner of the view leaves the moved traces where they were.
    audio (1800.0f);
    view().repaint (0, 0, 20, 20);
    replay->paintPending();

    const auto difference = compareImages (replay->screenImage(), wholeRepaint());
    EXPECT_GT (difference.differingPixels, 0);
}

TEST_P (WindowFrames, RepaintsOfTheButtonsLeaveTheBackgroundAlone)
{
    frame();
    const auto renders = view().getBackgroundRenderCount();

    // The pointer moving over the top panel's buttons: a button repaint alone, and one in the
    // same pass as the spectra.
    for (int i = 0; i < 10; ++i)
    {
        access->button (i % 2 == 0 ? "bypass" : "hold").repaint();
        replay->paintPending();
        access->button (i % 2 == 0 ? "hold" : "bypass").repaint();
        audio (300.0f + 200.0f * (float) i);
        frame();
    }

    EXPECT_EQ (view().getBackgroundRenderCount(), renders);
    expectWholeRepaintsPixelsInTheView ("after the hovering");
}

INSTANTIATE_TEST_SUITE_P (Scales, WindowFrames, ::testing::Values (1.0, 1.25, 1.5, 2.0),
                          [] (const ::testing::TestParamInfo<double>& info)
                          { return "x" + juce::String (info.param, 2).replaceCharacter ('.', '_').toStdString(); });
} // namespace
