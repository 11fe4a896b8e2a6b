/*
 * Exercises the editor's action buttons and its status line through the window fixture. Tests feed
 * audio through the processor, click Learn, Clear, Center or Match and pump the message loop, then
 * inspect the node table, the selection, the parameters and the status text. A parameter listener
 * counts gesture and value callbacks so the Match result can be shown to arrive as one automation
 * gesture. Further tables check how the status line formats the selected node, when it falls back
 * to the usage hint, and how temporary messages expire across the wrap of the 32-bit millisecond
 * counter.
 */
#include "EditorTestFixture.h"

#include "editor/ValueFormat.h"
#include "support/ProcessorTestAccess.h"

namespace
{
// The text the tests expect on the status line when no valid node is selected and no temporary
// message is showing.
const juce::String hintText ("No node selected  |  Left click: add/select  |  Drag: tune  |  Shift: gain  |  Alt: freq  |  Right click: remove");

/** Counts the change gestures and value changes of one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Registers itself on construction and removes itself in the destructor, so it must not
    // outlive the parameter it watches.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++valueChanges; }

    // Begins and ends are counted separately so an unmatched begin shows up as a difference
    // between the two.
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
            ++begins;
        else
            ++ends;

        // A value written outside a gesture would be a separate automation event.
        insideGesture = starting;
    }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, valueChanges = 0;
    bool insideGesture = false;
};

void click (juce::Button& button)
{
    button.triggerClick();
    // triggerClick posts the click as a message; running the dispatch loop for 30 ms lets the
    // click handler run before the test inspects any state.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

int countActive (const KelvarisLumAudioProcessor& processor)
{
    return processor.countActiveNodes();
}

Node nodeAt (const KelvarisLumAudioProcessor& processor, int index)
{
    // Works on a copy of the table, so later processor changes do not alter the returned node.
    return processor.copyNodes()[(size_t) index];
}

void selectNode (KelvarisLumAudioProcessor& processor, int index)
{
    // The selection is written under the node lock, as the partial-change tests do when selecting
    // directly.
    const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
    processor.selectedNode = index;
}
} // namespace

TEST_F (EditorWindowTest, LearnTakesTheInputPeaksAndSelectsTheFirst)
{
    // Bin 40 at 44.1 kHz: 861.3 Hz.
    const auto peakHz = 40.0f * (float) sampleRate / 2048.0f;
    feedSine (peakHz, 0.5f, 1.0);

    // Learn takes the peaks of the input fed so far; the first node must land within half a hertz
    // of the tone and be selected, and the status rounds it to 861 Hz.
    click (access->button ("learn"));

    ASSERT_GE (countActive (*processor), 1);
    EXPECT_NEAR (nodeAt (*processor, 0).frequencyHz, peakHz, 0.5f);
    EXPECT_EQ (processor->selectedNode, 0);
    EXPECT_TRUE (access->statusText().startsWith ("Node 1  |  861 Hz  |  ")) << access->statusText();
}

TEST_F (EditorWindowTest, LearnWithoutAPeakKeepsTheNodes)
{
    processor->addNode (300.0f, 2.0f);
    // Silence gives no peak, so Learn must leave the one existing node and its status line
    // untouched.
    feedSine (0.0f, 0.0f, 0.5);

    click (access->button ("learn"));

    EXPECT_EQ (countActive (*processor), 1);
    EXPECT_FLOAT_EQ (nodeAt (*processor, 0).frequencyHz, 300.0f);
    EXPECT_TRUE (access->statusText().startsWith ("Node 1  |  300 Hz  |  +2.0 dB")) << access->statusText();
}

TEST_F (EditorWindowTest, ClearEmptiesTheTableAndResetsTheFilters)
{
    processor->addNode (300.0f, 2.0f);
    processor->addNode (900.0f, -4.0f);
    feedSine (500.0f, 0.3f, 0.2);
    // The status is refreshed by hand at the current counter value instead of waiting for the
    // editor's timer.
    access->refreshStatusAt (juce::Time::getMillisecondCounter());
    ASSERT_TRUE (access->statusText().startsWith ("Node 2"));

    KelvarisLumProcessorTestAccess processorAccess (*processor);
    // No reset is queued before the click, so a pending flag afterwards comes from Clear alone.
    ASSERT_FALSE (processorAccess.filterResetPending());

    click (access->button ("clear"));

    EXPECT_EQ (countActive (*processor), 0);
    EXPECT_EQ (processor->selectedNode, -1);
    EXPECT_EQ (access->statusText(), hintText);

    // The reset is carried out by the next audio block.
    EXPECT_TRUE (processorAccess.filterResetPending());
    // A short burst of audio runs the next block, which must consume the pending reset.
    feedSine (500.0f, 0.3f, 0.02);
    EXPECT_FALSE (processorAccess.filterResetPending());
}

TEST_F (EditorWindowTest, CenterMovesTheLowestNodeOntoTheRootInTheChosenOctave)
{
    const struct
    {
        const char* name;
        float root;   // "rootNote" choice
        float octave; // "centerTarget" choice: 0 is C3, 1 is C4
        float lowestHz;
    } cases[] = {
        { "A in C4", 9.0f, 1.0f, 440.0f },
        { "C in C3", 0.0f, 0.0f, 130.8128f },
        { "C in C4", 0.0f, 1.0f, 261.6256f },
        { "B in C3", 11.0f, 0.0f, 246.9417f },
    };

    // Each case starts from nodes at 500, 250 and 1000 Hz; Center moves the lowest, slot 1, onto
    // the root in the chosen octave and keeps the others at ratios 2 and 4, so A in C4 gives 440,
    // 880 and 1760 Hz.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->clearNodes();
        processor->addNode (500.0f, -3.0f);
        processor->addNode (250.0f, 1.0f);
        processor->addNode (1000.0f, 0.0f);
        setParameter ("rootNote", c.root);
        setParameter ("centerTarget", c.octave);

        click (access->button ("center"));

        const auto nodes = processor->copyNodes();
        EXPECT_NEAR (nodes[1].frequencyHz, c.lowestHz, 0.01f);
        EXPECT_NEAR (nodes[0].frequencyHz, 2.0f * c.lowestHz, 0.02f);
        EXPECT_NEAR (nodes[2].frequencyHz, 4.0f * c.lowestHz, 0.04f);
        // Gains are untouched by the move.
        EXPECT_FLOAT_EQ (nodes[0].gainDb, -3.0f);
        // After Center the selection is slot 2, which the status line shows as Node 3.
        EXPECT_EQ (processor->selectedNode, 2);
        EXPECT_TRUE (access->statusText().startsWith ("Node 3  |  ")) << access->statusText();
    }
}

TEST_F (EditorWindowTest, CenterWithoutNodesChangesNothing)
{
    // With an empty table the button leaves the table empty and the status on the hint.
    click (access->button ("center"));
    EXPECT_EQ (countActive (*processor), 0);
    EXPECT_EQ (access->statusText(), hintText);
}

TEST_F (EditorWindowTest, MatchWritesTheMeasuredGainAsOneGesture)
{
    auto* gain = processor->parameters.getParameter ("globalGainDb");
    ASSERT_NE (gain, nullptr);

    processor->addNode (1000.0f, 0.0f);
    auto& matchButton = access->button ("match");

    // The click starts a measurement: the button is disabled with an ellipsis text and a
    // five-second message is shown.
    click (matchButton);
    EXPECT_EQ (matchButton.getButtonText(), juce::String ("Match..."));
    EXPECT_FALSE (matchButton.isEnabled());
    EXPECT_EQ (access->statusText(), juce::String ("Matching output for 5 seconds..."));

    // Attached after the click, the counter sees only what the finished measurement writes.
    GestureCounter gestures (*gain);
    // 5.2 seconds of tone are fed, more than the five-second measurement, before the result is
    // polled.
    feedSine (1000.0f, 0.25f, 5.2);
    access->pollMatch();

    // One begin, one end and one value change: the measured gain is written once, inside a single
    // gesture.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (gestures.valueChanges, 1);
    EXPECT_FALSE (gestures.insideGesture);

    EXPECT_TRUE (matchButton.isEnabled());
    EXPECT_EQ (matchButton.getButtonText(), juce::String ("Match"));

    // The status line shows the gain the parameter now holds; the output knob follows it.
    const auto matchedDb = parameterValue ("globalGainDb");
    EXPECT_GT (std::abs (matchedDb), 0.05f);
    access->refreshStatusAt (juce::Time::getMillisecondCounter());
    EXPECT_EQ (access->statusText(), "Output matched: " + KelvarisLum::ValueFormat::formatDb (matchedDb));
    EXPECT_NEAR (access->knob ("gain").getValue(), matchedDb, 1.0e-4);

    // The result is taken once: polling again writes nothing more.
    access->pollMatch();
    EXPECT_EQ (gestures.begins, 1);
}

TEST_F (EditorWindowTest, MatchOnASilentWetPathFailsAndLeavesTheGain)
{
    auto* gain = processor->parameters.getParameter ("globalGainDb");
    ASSERT_NE (gain, nullptr);
    // The gain is set before the counter attaches, so any callback counted afterwards would come
    // from Match.
    setParameter ("globalGainDb", 3.0f);
    GestureCounter gestures (*gain);

    click (access->button ("match"));
    feedSine (1000.0f, 0.25f, 5.2);
    // No node is added here, unlike the successful match; the measurement must end without any
    // gesture or value change.
    access->pollMatch();

    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.valueChanges, 0);
    EXPECT_NEAR (parameterValue ("globalGainDb"), 3.0f, 1.0e-4f);
    access->refreshStatusAt (juce::Time::getMillisecondCounter());
    EXPECT_EQ (access->statusText(), juce::String ("Match needs wet signal"));
    EXPECT_TRUE (access->button ("match").isEnabled());
}

TEST_F (EditorWindowTest, MatchWithoutAudioStaysBusy)
{
    click (access->button ("match"));
    // Polling with no audio fed finishes nothing, so the button stays disabled.
    access->pollMatch();
    EXPECT_FALSE (access->button ("match").isEnabled());
    EXPECT_EQ (access->button ("match").getButtonText(), juce::String ("Match..."));

    // Once its 5.2 seconds are over, the status line falls back to the hint.
    access->refreshStatusAt (juce::Time::getMillisecondCounter() + 5300u);
    EXPECT_EQ (access->statusText(), hintText);
}

TEST_F (EditorWindowTest, StatusLineDescribesTheSelectedNode)
{
    const struct
    {
        const char* name;
        float hz, gainDb;
        int slot;
        juce::String expected;
    } cases[] = {
        { "on note in slot 0", 440.0f, 0.0f, 0, "Node 1  |  440 Hz  |  +0.0 dB  |  A4 on note" },
        { "kilohertz in slot 2", 1000.0f, -6.0f, 2, "Node 3  |  1.00 kHz  |  -6.0 dB  |  B5 +21.3 ct" },
        { "middle C", 261.6256f, 12.0f, 0, "Node 1  |  262 Hz  |  +12.0 dB  |  C4 on note" },
        { "sharp of A4", 450.0f, 1.5f, 1, "Node 2  |  450 Hz  |  +1.5 dB  |  A4 +38.9 ct" },
        { "flat of A4", 430.0f, -0.5f, 31, "Node 32  |  430 Hz  |  -0.5 dB  |  A4 -39.8 ct" },
        { "lowest node", 18.0f, -24.0f, 0, "Node 1  |  18 Hz  |  -24.0 dB  |  D0 -33.7 ct" },
        { "high", 12345.0f, 24.0f, 5, "Node 6  |  12.3 kHz  |  +24.0 dB  |  G9 -27.7 ct" },
    };

    // Lower slots are filled with 100 Hz nodes so the target slot is active. Nodes are numbered
    // from 1, whole hertz below 1 kHz, and cents are from the nearest note: 450 Hz is 1200 ×
    // log2(450 / 440) ≈ 38.9 cents above A4, and 1000 Hz about 21.3 above B5 at 987.77 Hz.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->clearNodes();

        for (int i = 0; i <= c.slot; ++i)
            processor->addNode (100.0f, 0.0f);

        // setNode must report success for the active slot; the status line is then expected to
        // describe the slot just written.
        ASSERT_TRUE (processor->setNode (c.slot, c.hz, c.gainDb));
        access->refreshStatusAt (juce::Time::getMillisecondCounter());
        EXPECT_EQ (access->statusText(), c.expected);
    }
}

TEST_F (EditorWindowTest, StatusLineShowsTheHintWithoutAValidSelection)
{
    processor->addNode (440.0f, 0.0f);
    processor->addNode (880.0f, 0.0f);
    // Slot 0 stays active and slot 1 becomes inactive, giving the inactive-slot case below.
    processor->removeNode (1);

    const struct
    {
        const char* name;
        int selected;
    } cases[] = {
        { "nothing selected", -1 },
        { "inactive slot", 1 },
        { "beyond the table", 32 },
        { "negative", -7 },
    };

    // Each selection is written directly under the lock; none of them, an inactive slot, an index
    // past the last slot or a negative one, may produce a node description.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        selectNode (*processor, c.selected);
        access->refreshStatusAt (juce::Time::getMillisecondCounter());
        EXPECT_EQ (access->statusText(), hintText);
    }
}

TEST_F (EditorWindowTest, TemporaryStatusTextsKeepTheirDeadlineAcrossTheCounterWrap)
{
    const struct
    {
        const char* name;
        juce::uint32 shownAtMs, durationMs, nowMs;
        bool shown;
    } cases[] = {
        { "just shown", 1000u, 5200u, 1000u, true },
        { "one millisecond before the deadline", 1000u, 5200u, 6199u, true },
        { "at the deadline", 1000u, 5200u, 6200u, false },
        { "long after", 1000u, 2400u, 900000u, false },
        { "deadline beyond the wrap, counter not yet wrapped", 0xfffff000u, 5200u, 0xfffff064u, true },
        { "deadline beyond the wrap, counter wrapped", 0xfffff000u, 5200u, 0x00000010u, true },
        { "deadline beyond the wrap, passed", 0xfffff000u, 5200u, 0x00000500u, false },
        { "shown before the wrap, counter now past it", 0xffff0000u, 2400u, 0x00000100u, false },
        { "shown before the wrap, long after it", 0xfff00000u, 5200u, 0x7fff0000u, false },
    };

    // A node is selected so that an expired message falls back to its description rather than to
    // the hint.
    processor->addNode (440.0f, 0.0f);

    // Deadlines work modulo 2^32: 0xfffff000 plus 5200 wraps to 0x450, so a counter at 0x10 is
    // before it and one at 0x500 past it; 0xffff0000 plus 2400 has long passed once the counter
    // reaches 0x100.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each message is shown with an explicit start time, so the test sets the clock instead of
        // reading the real counter.
        access->showTemporaryStatus ("temporary", c.durationMs, c.shownAtMs);
        access->refreshStatusAt (c.nowMs);
        EXPECT_EQ (access->statusText(), c.shown ? juce::String ("temporary") : juce::String ("Node 1  |  440 Hz  |  +0.0 dB  |  A4 on note"));
    }
}
