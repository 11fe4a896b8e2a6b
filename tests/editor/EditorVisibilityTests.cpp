#include "EditorTestFixture.h"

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
    { "EditorMadeInvisible", [] (juce::Component&, juce::Component& editor, bool shown) { editor.setVisible (shown); } },
};

void PrintTo (const HidingCase& row, std::ostream* os)
{
    *os << row.name;
}

/** The editor embedded in a host's window on the desktop, as a plug-in wrapper embeds it, with
    its timer ticked by the test and audio fed between ticks. */
class HiddenEditor : public EditorWindowTest, public ::testing::WithParamInterface<HidingCase>
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        hostWindow.setSize (editor->getWidth(), editor->getHeight());
        hostWindow.addToDesktop (0); // no title bar: Xvfb runs without a window manager
        hostWindow.setVisible (true);
        editor->addToDesktop (0, hostWindow.getWindowHandle());
        editor->setVisible (true);
        settleLayout();

        // From here on the test's ticks are the only ones.
        editor->stopTimer();
        processor->addNode (440.0f, 0.0f);
        spectrumView().setCachedComponentImage (counter = new FrameCounter (spectrumView()));
        serve();
        counter->reset();
    }

    void TearDown() override
    {
        spectrumView().setCachedComponentImage (nullptr);
        EditorWindowTest::TearDown();
    }

    juce::Component& spectrumView() const { return *access->child ("spectrum"); }

    void show (bool shown)
    {
        GetParam().show (hostWindow, *editor, shown);
        serve();
    }

    /** Lets the window server's events in, then draws what the windows still have to draw, so
        that counts taken afterwards start from windows with nothing pending. */
    void serve()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        for (auto* window : { &hostWindow, static_cast<juce::Component*> (editor.get()) })
            if (auto* peer = window->getPeer())
                peer->performAnyPendingRepaintsNow();
    }

    /** Audio for one new analyser frame at least, then one tick of the timer. */
    void tickWithAudio()
    {
        feedSine (440.0f, 0.3f, 0.05);
        tick();
    }

    void tick()
    {
        nowMs += 22;
        access->tick (nowMs);
        serve();
    }

    juce::Component hostWindow;
    FrameCounter* counter = nullptr; // owned by the spectrum view
    juce::uint32 nowMs = juce::Time::getMillisecondCounter();
};
} // namespace

TEST_P (HiddenEditor, DrawsNoFrameWhileHiddenAndTheCurrentStateAtTheFirstTickShown)
{
    tickWithAudio();
    ASSERT_GE (counter->frames, 1) << "an editor on screen draws new spectra";

    show (false);
    counter->reset();
    const auto versionWhenHidden = processor->getSpectrumVersion();

    // A second of ticks with audio flowing.
    for (int tick = 0; tick < 45; ++tick)
        tickWithAudio();

    EXPECT_GT (processor->getSpectrumVersion(), versionWhenHidden) << "the analysers run on";
    EXPECT_EQ (counter->frames, 0);
    EXPECT_EQ (counter->requests, 0);

    // When the window comes back, the spectra the analysers reached while the editor was hidden
    // are drawn by the first tick at the latest, with no new audio needed (the view draws the
    // current spectra whenever the framework repaints it whole, as it may on showing it).
    counter->reset();
    show (true);
    tick();
    EXPECT_GE (counter->frames, 1);
}

TEST_P (HiddenEditor, KeepsPollingTheMatchAndRefreshingTheStatusLineWhileHidden)
{
    show (false);
    counter->reset();
    processor->setNode (0, 880.0f, -3.0f);
    processor->requestOutputMatch();
    tickWithAudio();
    EXPECT_FALSE (access->button ("match").isEnabled()) << "a running match shows while hidden";
    EXPECT_EQ (access->statusText(), juce::String ("Node 1  |  880 Hz  |  -3.0 dB  |  A5 on note"));

    feedSine (440.0f, 0.3f, 5.1); // the match measures five seconds
    tick();
    EXPECT_TRUE (access->button ("match").isEnabled()) << "the finished match is taken while hidden";
    EXPECT_EQ (counter->frames, 0);
}

TEST_P (HiddenEditor, ALayoutWhileHiddenIsDrawnWholeAtTheFirstTickShown)
{
    // The editor is on the desktop, so the framework never paints it through this: it only
    // counts the requests to draw the editor whole.
    auto* wholeRepaints = new FrameCounter (*editor);
    editor->setCachedComponentImage (wholeRepaints);

    show (false);
    editor->setSize (1000, 600);
    access->setLastResize (nowMs);
    wholeRepaints->reset();
    nowMs += 150;
    access->tick (nowMs);
    serve();
    ASSERT_FALSE (access->layoutPending());
    EXPECT_EQ (wholeRepaints->wholeRequests, 0);

    show (true);
    wholeRepaints->reset();
    tick();
    EXPECT_EQ (wholeRepaints->wholeRequests, 1);
    editor->setCachedComponentImage (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Cases, HiddenEditor, ::testing::ValuesIn (hidingCases),
                          [] (const ::testing::TestParamInfo<HidingCase>& row)
                          { return std::string (row.param.name); });
