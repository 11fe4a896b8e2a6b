#include "EditorTestFixture.h"

#include "editor/ValueFormat.h"

#include <algorithm>
#include <functional>

namespace
{
/** Counts the frames a component draws and the repaints asked of it; draws the component as
    it draws itself (it has no children). */
struct FrameCounter : juce::CachedComponentImage
{
    explicit FrameCounter (juce::Component& c) : component (c) {}

    void paint (juce::Graphics& g) override
    {
        ++frames;
        component.paint (g);
    }

    bool invalidateAll() override
    {
        ++wholeRequests;
        return ++requests > 0;
    }

    bool invalidate (const juce::Rectangle<int>&) override { return ++requests > 0; }
    void releaseResources() override {}

    void reset() { frames = requests = wholeRequests = 0; }

    juce::Component& component;
    int frames = 0;
    int requests = 0;
    int wholeRequests = 0; // of the whole component
};

/** How the editor is taken off the screen and brought back. */
struct HidingCase
{
    const char* name;
    std::function<void (juce::Component& hostWindow, juce::Component& editor, bool shown)> show;
};

const HidingCase hidingCases[] {
    // Ardour: its own window around the editor's is unmapped; the editor's stays as it was.
    { "HostUnmapsTheWindowAroundTheEditor",
      [] (juce::Component& host, juce::Component&, bool shown) { host.setVisible (shown); } },
    // A CLAP host's hide and show.
    { "EditorMadeInvisible", [] (juce::Component&, juce::Component& editor, bool shown) { editor.setVisible (shown); } },
};

void PrintTo (const HidingCase& row, std::ostream* os)
{
    *os << row.name;
}

/** The editor on screen with a node at 440 Hz, its spectrum view's frames counted, and a way
    of hiding it as hosts do. */
class HiddenEditor : public EditorOnScreenTest, public ::testing::WithParamInterface<HidingCase>
{
protected:
    void SetUp() override
    {
        EditorOnScreenTest::SetUp();
        processor->addNode (440.0f, 0.0f);
        spectrumView().setCachedComponentImage (counter = new FrameCounter (spectrumView()));
        tickWithAudio();
        counter->reset();
    }

    void TearDown() override
    {
        spectrumView().setCachedComponentImage (nullptr);
        EditorOnScreenTest::TearDown();
    }

    juce::Component& spectrumView() const { return *access->child ("spectrum"); }

    void show (bool shown)
    {
        GetParam().show (hostWindow, *editor, shown);
        serve();
    }

    /** Hidden, and the editor has noticed: with audio flowing the window server is asked at
        least every 100 ms. */
    void hide()
    {
        show (false);

        for (int tick = 0; tick < 5; ++tick)
            tickWithAudio();
    }

    FrameCounter* counter = nullptr; // owned by the spectrum view
};
} // namespace

TEST_P (HiddenEditor, StopsTheAnalysersAndDrawsNothingUntilShownAgain)
{
    tickWithAudio();
    ASSERT_GE (counter->frames, 1) << "an editor on screen draws new spectra";
    ASSERT_TRUE (processor->analysisEnabled.load());

    hide();
    EXPECT_FALSE (processor->analysisEnabled.load());
    counter->reset();
    const auto versionWhenHidden = processor->getSpectrumVersion();

    // A second of ticks with audio flowing.
    for (int tick = 0; tick < 45; ++tick)
        tickWithAudio();

    EXPECT_EQ (processor->getSpectrumVersion(), versionWhenHidden) << "the analysers stand still";
    EXPECT_EQ (counter->frames, 0);
    EXPECT_EQ (counter->requests, 0);

    // When the window comes back, the spectra as they are are drawn by the first tick at the
    // latest, with no new audio needed (the view draws the current spectra whenever the
    // framework repaints it whole, as it may on showing it), and the analysers run again.
    counter->reset();
    show (true);
    tick();
    EXPECT_TRUE (processor->analysisEnabled.load());
    EXPECT_GE (counter->frames, 1);

    feedSine (440.0f, 0.3f, 0.05);
    EXPECT_GT (processor->getSpectrumVersion(), versionWhenHidden);
}

TEST_P (HiddenEditor, AMatchStartedBeforeHidingFinishesAndTheStatusLineCatchesUpWhenShown)
{
    auto& match = access->button ("match");
    match.triggerClick();
    serve();
    ASSERT_FALSE (match.isEnabled());
    ASSERT_EQ (access->statusText(), juce::String ("Matching output for 5 seconds..."));

    hide();
    // Five seconds measured, off the node, so that the match proposes a gain.
    feedSine (1000.0f, 0.3f, 5.1);
    tick();
    EXPECT_FALSE (processor->analysisEnabled.load()) << "the match needs no analyser";
    EXPECT_FALSE (match.isEnabled()) << "a hidden editor polls nothing";
    EXPECT_NEAR (parameterValue ("globalGainDb"), 0.0f, 1.0e-4f);

    show (true);
    tick();
    EXPECT_TRUE (match.isEnabled());
    EXPECT_EQ (match.getButtonText(), juce::String ("Match"));
    const auto matchedDb = parameterValue ("globalGainDb");
    EXPECT_GT (std::abs (matchedDb), 0.05f) << "the result reached the output gain";
    EXPECT_EQ (access->statusText(), "Output matched: " + KelvarisLum::ValueFormat::formatDb (matchedDb));
}

TEST_P (HiddenEditor, TheStatusLineCatchesUpWithANodeEditedWhileHidden)
{
    const juce::String before ("Node 1  |  440 Hz  |  +0.0 dB  |  A4 on note");
    ASSERT_EQ (access->statusText(), before);

    hide();
    processor->setNode (0, 880.0f, -3.0f);
    tickWithAudio();
    EXPECT_EQ (access->statusText(), before);

    show (true);
    tick();
    EXPECT_EQ (access->statusText(), juce::String ("Node 1  |  880 Hz  |  -3.0 dB  |  A5 on note"));
}

TEST_P (HiddenEditor, HoldKeepsItsValuesAcrossHiding)
{
    setParameter ("holdSpectrum", 1.0f);

    // Loud, then quiet: the held maximum stays where the loud tone put it.
    for (int tick = 0; tick < 10; ++tick)
        tickWithAudio();

    hide();
    std::vector<float> held, now;
    processor->copySpectrumDb (processor->inputAnalyzer, held);

    show (true);
    tick();
    feedSine (440.0f, 0.05f, 0.5);
    processor->copySpectrumDb (processor->inputAnalyzer, now);

    // A reset would have brought the tone's bins down to the quiet tone's level. (Elsewhere the
    // first frame after the resume, partly loud and partly quiet, may raise what is held.)
    const auto peak = (size_t) std::distance (held.begin(), std::max_element (held.begin(), held.end()));
    EXPECT_EQ (now[peak], held[peak]);

    for (size_t bin = 0; bin < held.size(); ++bin)
        EXPECT_GE (now[bin], held[bin]) << "bin " << bin;
}

TEST_P (HiddenEditor, ALayoutWhileHiddenIsDrawnWholeAtTheFirstTickShown)
{
    // The editor is on the desktop, so the framework never paints it through this: it only
    // counts the requests to draw the editor whole.
    auto* wholeRepaints = new FrameCounter (*editor);
    editor->setCachedComponentImage (wholeRepaints);

    hide();
    editor->setSize (1000, 600);
    access->setLastResize (nowMs);
    wholeRepaints->reset();
    nowMs += 150;
    access->tick (nowMs);
    ASSERT_FALSE (access->layoutPending());
    EXPECT_EQ (wholeRepaints->wholeRequests, 0);
    serve();

    show (true);
    wholeRepaints->reset();
    tick();
    EXPECT_EQ (wholeRepaints->wholeRequests, 1);
    editor->setCachedComponentImage (nullptr);
}

TEST_P (HiddenEditor, TheTimerSleepsWhileHiddenAndWakesWhenTheEditorIsPainted)
{
    // The timer's own callbacks, on a timer that runs.
    editor->startTimerHz (45);
    access->timerCallback();
    ASSERT_EQ (editor->getTimerInterval(), 22);

    show (false);
    feedSine (440.0f, 0.3f, 0.05); // something to draw: the window server is asked when due
    access->makeScreenCheckDue();
    access->timerCallback();
    const auto asleep = editor->getTimerInterval();
    EXPECT_GE (asleep, 250) << "a hidden editor's timer looks seldom";

    // A window shown again is asked to be drawn: the next tick comes at once.
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (image);
    editor->paint (g);
    EXPECT_EQ (editor->getTimerInterval(), 22);

    access->timerCallback();
    EXPECT_EQ (editor->getTimerInterval(), asleep) << "still hidden: back to sleep";

    show (true);
    access->timerCallback();
    EXPECT_EQ (editor->getTimerInterval(), 22);
    EXPECT_TRUE (processor->analysisEnabled.load());
    editor->stopTimer();
}

INSTANTIATE_TEST_SUITE_P (Cases, HiddenEditor, ::testing::ValuesIn (hidingCases),
                          [] (const ::testing::TestParamInfo<HidingCase>& row)
                          { return std::string (row.param.name); });
