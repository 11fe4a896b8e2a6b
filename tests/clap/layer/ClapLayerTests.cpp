// The CLAP layer compiled into the test itself, so that the tests can reach the processor
// behind it and play the part of its editor.

#include <gtest/gtest.h>

#include "../ClapTestHost.h"
#include "AllocationCounting.h"

#include "clap/ClapChangeQueue.h"
#include "clap/ClapPlugin.h"
#include "clap/ClapState.h"
#include "processor/StateBlockReader.h"

#include <functional>
#include <limits>
#include <map>
#include <thread>

using namespace ClapTest;
using KelvarisLum::Clap::ChangeQueue;
using KelvarisLum::Clap::ParameterChange;
using KelvarisLum::Clap::Plugin;

namespace
{
// The fixture builds the plug-in straight from the layer's own create function, bypassing the
// library, and keeps a pointer to the framework processor behind it; each test gets a fresh
// instance, which TearDown destroys.
class ClapLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // host is constructed before SetUp runs, so its table is ready when create takes it.
        plugin = Plugin::create (*host.get());
        ASSERT_TRUE (plugin->init (plugin));
        // from recovers the layer object from the C struct, and audioProcessor exposes the
        // processor the tests act as an editor for.
        processor = Plugin::from (plugin)->audioProcessor();
        ASSERT_NE (processor, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        // parameters is a member of the concrete processor class, hence the cast; id must name an
        // existing parameter.
        return *static_cast<KelvarisLumAudioProcessor*> (processor)->parameters.getParameter (id);
    }

    clap_id idOf (const char* id) const
    {
        // Gives the CLAP id the bridge derives from a framework parameter ID, for comparison with
        // the ids in events sent to the host.
        return KelvarisLum::Clap::ParameterBridge::idForParameterId (id);
    }

    /** What the editor does when the user drags a knob. */
    void editorDrags (const char* id, std::initializer_list<float> plainValues)
    {
        // Begin, values, end is the sequence an editor attachment produces for a drag; each value
        // call notifies the parameter's listeners, the layer among them.
        auto& p = parameter (id);
        p.beginChangeGesture();

        for (auto plain : plainValues)
            p.setValueNotifyingHost (p.convertTo0to1 (plain));

        p.endChangeGesture();
    }

    clap_process_status processBlock (const InputEvents& events, OutputEvents& out, uint32_t frames = 64)
    {
        // A zeroed in-place stereo buffer is used, because only the events matter to these tests.
        Audio audio (2, frames, true);
        auto data = audio.processData (frames, events, out);
        return plugin->process (plugin, &data);
    }

    Host host;
    const clap_plugin_t* plugin = nullptr;
    juce::AudioProcessor* processor = nullptr;
};

// Holds the parts of an output event the tests compare; values within 1e-6 count as equal, which
// absorbs float-to-double rounding.
struct Seen
{
    uint16_t type;
    clap_id id;
    double value;

    bool operator== (const Seen& other) const
    {
        return type == other.type && id == other.id && std::abs (value - other.value) < 1e-6;
    }
};

std::ostream& operator<< (std::ostream& os, const Seen& s)
{
    return os << "{type " << s.type << ", id " << s.id << ", value " << s.value << "}";
}

std::vector<Seen> seen (const OutputEvents& out)
{
    std::vector<Seen> result;

    // Value events keep their value. Every other event is read through the gesture layout with
    // value 0, which covers gesture begin and end.
    for (const auto& e : out.events)
    {
        if (e.header.type == CLAP_EVENT_PARAM_VALUE)
            result.push_back ({ e.header.type, e.value.param_id, e.value.value });
        else
            result.push_back ({ e.header.type, e.gesture.param_id, 0.0 });
    }

    return result;
}

/** A parameter listener of the test's own, standing in for an editor's attachment. */
struct CountingListener : juce::AudioProcessorParameter::Listener
{
    // Counts notifications and records whether the last one arrived on the message thread.
    void parameterValueChanged (int, float) override
    {
        ++calls;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    void parameterGestureChanged (int, bool) override {}

    int calls = 0;
    bool onMessageThread = false;
};
} // namespace

TEST_F (ClapLayer, EditorChangesReachTheHostAsGesturesAndValuesInOrder)
{
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 64));
    ASSERT_TRUE (plugin->start_processing (plugin));

    // The two drags queue begin, 3, 6.5, end for gain, then begin, 2, end for mode, in that order.
    editorDrags ("globalGainDb", { 3.0f, 6.5f });
    editorDrags ("mode", { 2.0f });
    EXPECT_GE (host.flushRequests, 1) << "the host is asked to collect the changes";

    InputEvents none;
    OutputEvents out;
    // With no input events, the output holds only the queued editor changes.
    ASSERT_EQ (processBlock (none, out), CLAP_PROCESS_CONTINUE);

    const std::vector<Seen> expected {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, idOf ("globalGainDb"), 0.0 },
        { CLAP_EVENT_PARAM_VALUE, idOf ("globalGainDb"), 3.0 },
        { CLAP_EVENT_PARAM_VALUE, idOf ("globalGainDb"), 6.5 },
        { CLAP_EVENT_PARAM_GESTURE_END, idOf ("globalGainDb"), 0.0 },
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, idOf ("mode"), 0.0 },
        { CLAP_EVENT_PARAM_VALUE, idOf ("mode"), 2.0 },
        { CLAP_EVENT_PARAM_GESTURE_END, idOf ("mode"), 0.0 },
    };
    EXPECT_EQ (seen (out), expected);

    // Each value carries the parameter's own cookie, as the host was given it.
    std::map<clap_id, void*> cookies;
    // Collects the cookie the host was given for each id from the parameter info list.
    auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));

    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (plugin, i, &info));
        cookies[info.id] = info.cookie;
    }

    for (const auto& e : out.events)
    {
        // Every output event must lie within the 64-frame block.
        EXPECT_LT (e.header.time, 64u);

        if (e.header.type == CLAP_EVENT_PARAM_VALUE)
        {
            EXPECT_EQ (e.value.cookie, cookies.at (e.value.param_id));
        }
    }

    // A second block with nothing new must push nothing.
    OutputEvents later;
    ASSERT_EQ (processBlock (none, later), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (later.events.empty()) << "each change is reported once";
}

TEST_F (ClapLayer, EditorChangesReachAnInactivePluginsHostThroughFlush)
{
    editorDrags ("mix", { 0.5f });
    OutputEvents out;
    auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    // Inactive, the plug-in does not process, so flush is the only way queued changes reach the
    // host; no input events are passed.
    params->flush (plugin, nullptr, out.get());

    const std::vector<Seen> expected {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, idOf ("mix"), 0.0 },
        { CLAP_EVENT_PARAM_VALUE, idOf ("mix"), 0.5 },
        { CLAP_EVENT_PARAM_GESTURE_END, idOf ("mix"), 0.0 },
    };
    EXPECT_EQ (seen (out), expected);
}

TEST_F (ClapLayer, ChangesTheHostsListRefusesComeNextTimeInOrder)
{
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 64));
    ASSERT_TRUE (plugin->start_processing (plugin));
    editorDrags ("noise", { 0.1f, 0.2f, 0.3f });

    InputEvents none;
    OutputEvents first;
    // The first list takes begin and 0.1, then refuses. The 0.2, 0.3 and end events must arrive in
    // the next block, in unchanged order.
    first.refuseAfter = 2;
    ASSERT_EQ (processBlock (none, first), CLAP_PROCESS_CONTINUE);
    OutputEvents second;
    ASSERT_EQ (processBlock (none, second), CLAP_PROCESS_CONTINUE);

    auto all = seen (first);
    const auto rest = seen (second);
    all.insert (all.end(), rest.begin(), rest.end());

    const std::vector<Seen> expected {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, idOf ("noise"), 0.0 }, { CLAP_EVENT_PARAM_VALUE, idOf ("noise"), 0.1 },
        { CLAP_EVENT_PARAM_VALUE, idOf ("noise"), 0.2 },         { CLAP_EVENT_PARAM_VALUE, idOf ("noise"), 0.3 },
        { CLAP_EVENT_PARAM_GESTURE_END, idOf ("noise"), 0.0 },
    };
    EXPECT_EQ (first.events.size(), 2u);
    EXPECT_EQ (all, expected);
}

TEST_F (ClapLayer, AFloodOfChangesStillEndsOnTheLastValue)
{
    auto& p = parameter ("freqOffsetSemitones");

    // capacity + 300 value changes overflow the queue; the plain values cycle from -45 to 44.
    for (int i = 0; i < (int) ChangeQueue::capacity + 300; ++i)
        p.setValueNotifyingHost (p.convertTo0to1 ((float) (i % 90) - 45.0f));

    // The final value, 12, must still be the last event the host sees, even though earlier changes
    // were dropped.
    p.setValueNotifyingHost (p.convertTo0to1 (12.0f));

    OutputEvents out;
    auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    params->flush (plugin, nullptr, out.get());

    ASSERT_FALSE (out.events.empty());
    const auto& last = out.events.back();
    ASSERT_EQ (last.header.type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (last.value.param_id, idOf ("freqOffsetSemitones"));
    EXPECT_DOUBLE_EQ (last.value.value, 12.0);
}

namespace
{
/** What the host makes of a parameter's events: whether its gestures never nest, never end
    unopened and are all closed, the values it was sent, and whether the last of them came
    inside a gesture. */
struct HostView
{
    // Cleared by a nested begin, by an end without a begin, or by a gesture still open at the end.
    bool wellFormed = true;
    bool endsInsideAGesture = false;
    std::vector<double> values;
};

// Only events for id are considered.
HostView hostView (const std::vector<Seen>& events, clap_id id)
{
    HostView view;
    bool open = false;

    for (const auto& e : events)
    {
        if (e.id != id)
            continue;

        if (e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
        {
            view.wellFormed = view.wellFormed && ! open;
            open = true;
        }
        else if (e.type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            view.wellFormed = view.wellFormed && open;
            open = false;
            // An end marks the last value as inside a gesture once any value has been seen, and a
            // later value clears that mark. Begin, 0.3, end gives true; begin, 0.3, end, 0.4 gives
            // false.
            view.endsInsideAGesture = ! view.values.empty();
        }
        else
        {
            view.values.push_back (e.value);
            view.endsInsideAGesture = false;
        }
    }

    // A gesture left open makes the whole sequence ill-formed.
    view.wellFormed = view.wellFormed && ! open;
    return view;
}
} // namespace

// The queue holds 1024 changes; a host that does not drain it for longer still hears every
// gesture begun and ended, with the last value inside it.
TEST_F (ClapLayer, GesturesStayWholeWhenTheQueueOverflows)
{
    struct Case
    {
        const char* name;
        int gestures;
        int valuesPerGesture;
    };

    // Case one overflows inside a single gesture. In case two, the begin plus capacity - 1 values
    // fill the queue exactly. Case three makes 700 gestures of 5 entries each, which is 3500
    // entries.
    const Case cases[] = {
        { "one long drag", 1, (int) ChangeQueue::capacity + 500 },
        { "the end is the first change that does not fit", 1, (int) ChangeQueue::capacity - 1 },
        { "many short drags", 700, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All cases use the same parameter; each case's flush drains the queue before the next
        // case begins.
        auto& p = parameter ("resonance");
        float last = 0.0f;

        for (int g = 0; g < c.gestures; ++g)
        {
            p.beginChangeGesture();

            for (int v = 0; v < c.valuesPerGesture; ++v)
            {
                // Values step by 1/1000 within 0..0.999, and last keeps the final one; for g 699
                // and v 2 that is (4893 + 2) % 1000 / 1000 = 0.895.
                last = (float) ((g * 7 + v) % 1000) / 1000.0f;
                p.setValueNotifyingHost (p.convertTo0to1 (last));
            }

            p.endChangeGesture();
        }

        OutputEvents out;
        auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        params->flush (plugin, nullptr, out.get());

        const auto view = hostView (seen (out), idOf ("resonance"));
        EXPECT_TRUE (view.wellFormed);
        ASSERT_FALSE (view.values.empty());
        EXPECT_NEAR (view.values.back(), last, 1e-6);
        EXPECT_TRUE (view.endsInsideAGesture) << "the last value belongs to the last gesture";
    }
}

TEST_F (ClapLayer, HostValuesReachTheFrameworkOnTheMainThreadAndAreNotEchoed)
{
    CountingListener listener;
    parameter ("stereoSpreadCents").addListener (&listener);
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 64));
    ASSERT_TRUE (plugin->start_processing (plugin));

    InputEvents events;
    // A value of 25 for stereoSpreadCents at sample 3, sent as host automation.
    events.add (paramValueEvent (3, idOf ("stereoSpreadCents"), 25.0));
    OutputEvents out;
    ASSERT_EQ (processBlock (events, out), CLAP_PROCESS_CONTINUE);

    // The audio thread set the value the processor reads, and called no listener.
    auto& apvts = static_cast<KelvarisLumAudioProcessor*> (processor)->parameters;
    // The raw value the processor reads is already set during process.
    EXPECT_FLOAT_EQ (apvts.getRawParameterValue ("stereoSpreadCents")->load(), 25.0f);
    EXPECT_EQ (listener.calls, 0);
    // Instead of calling listeners from the audio thread, the plug-in asks the host for a
    // main-thread callback.
    EXPECT_GE (host.callbackRequests, 1);

    // The host's main-thread callback delivers the change: one listener call on the message
    // thread, and an updated state tree.
    plugin->on_main_thread (plugin);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (listener.onMessageThread);
    const auto tree = apvts.state.getChildWithProperty ("id", "stereoSpreadCents");
    EXPECT_FLOAT_EQ ((float) tree.getProperty ("value"), 25.0f) << "the tree the state is saved from";

    OutputEvents after;
    InputEvents none;
    ASSERT_EQ (processBlock (none, after), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (out.events.empty());
    EXPECT_TRUE (after.events.empty()) << "a value the host set is not reported back to it";
    // The listener is removed before the local goes out of scope, because the parameter lives on
    // until TearDown.
    parameter ("stereoSpreadCents").removeListener (&listener);
}

TEST_F (ClapLayer, ProcessingAllocatesNothing)
{
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
    ASSERT_TRUE (plugin->start_processing (plugin));

    InputEvents events;
    // The events run in time order: a note-on at 0, 300 MIDI note-ons at samples 0 to 299, two
    // parameter values, and a note-off at 400.
    events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 0.9));

    for (uint32_t t = 0; t < 300; ++t)
        events.add (midiEvent (t, 0x90, (uint8_t) (t % 128), 100));

    events.add (paramValueEvent (10, idOf ("mix"), 0.4));
    events.add (paramValueEvent (20, idOf ("midiFollow"), 1.0));
    events.add (noteEvent (CLAP_EVENT_NOTE_OFF, 400, 60, 0.0));
    Audio audio (2, 512, false);
    OutputEvents out;
    // try_push stores into this vector, and reserving room keeps the plug-in's pushes from
    // allocating while allocations are counted.
    out.events.reserve (64);
    // The drag before the warm-up yields three events there, and the drag after it yields three in
    // the counted call; because out is shared, six events arrive in all.
    editorDrags ("resonance", { 0.2f });
    // Both calls use the same data, so the events are replayed in each.
    auto data = audio.processData (512, events, out);

    // Warm-up, as a host's first block may touch lazily set-up state.
    ASSERT_EQ (plugin->process (plugin, &data), CLAP_PROCESS_CONTINUE);
    editorDrags ("resonance", { 0.3f });

    // Only allocations made on this thread between start and stop are counted.
    AllocationCounting::start();
    const auto status = plugin->process (plugin, &data);
    const auto allocations = AllocationCounting::stop();
    EXPECT_EQ (status, CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (out.events.size(), 6u) << "both drags reported";

    // The counter itself sees an allocation when there is one.
    AllocationCounting::start();
    // A known allocation shows the counter is live; without this check, the zero above would prove
    // nothing.
    auto* leak = new std::vector<int> (16);
    const auto counted = AllocationCounting::stop();
    delete leak;
    EXPECT_GE (counted, 1);
}

// A load the host asked for is no edit: hosts that take a rescan, an out-event or a dirty
// mark for one would call a project modified as soon as it is opened.
TEST_F (ClapLayer, ALoadTheHostAskedForLooksLikeNoEdit)
{
    // A separate processor makes the state to load: one node and resonance 0.9, with everything
    // else left at its default.
    KelvarisLumAudioProcessor source;
    source.addNode (660.0f, 3.0f);
    auto& resonance = *source.parameters.getParameter ("resonance");
    resonance.setValueNotifyingHost (resonance.convertTo0to1 (0.9f));
    juce::MemoryBlock block;
    source.getStateInformation (block);

    // A user edit happens before the load and is flushed, so the queue is empty when the load
    // starts.
    editorDrags ("mix", { 0.2f });
    OutputEvents before;
    auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    params->flush (plugin, nullptr, before.get());
    ASSERT_FALSE (before.events.empty()) << "edits of the user's own are reported";

    // With an open editor, whose controls follow the loaded values.
    auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    // The editor is opened so its controls follow the loaded values, and those updates must not
    // count as edits.
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));

    MemoryStreams stream;
    stream.data.assign ((const unsigned char*) block.getData(), (const unsigned char*) block.getData() + block.getSize());
    auto* state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
    // The counts are taken after the user edit, so only what the load causes is compared.
    const auto flushRequestsBefore = host.flushRequests;
    const auto dirtyMarksBefore = host.dirtyMarks;
    ASSERT_TRUE (state->load (plugin, &stream.in));

    // Several rounds of main-thread callbacks and message dispatch let every deferred update run
    // before the checks.
    for (int i = 0; i < 5; ++i)
    {
        plugin->on_main_thread (plugin);
        Plugin::from (plugin)->messageLoop()->dispatchPending();
    }

    OutputEvents after;
    params->flush (plugin, nullptr, after.get());
    EXPECT_TRUE (after.events.empty());
    EXPECT_EQ (host.rescans, 0);
    EXPECT_EQ (host.dirtyMarks, dirtyMarksBefore);
    EXPECT_EQ (host.flushRequests, flushRequestsBefore);
    EXPECT_FLOAT_EQ (parameter ("resonance").convertFrom0to1 (parameter ("resonance").getValue()), 0.9f);
    // mix returns to 1.0 from the loaded state, replacing the earlier 0.2 edit, and the loaded
    // state brings exactly one node.
    EXPECT_FLOAT_EQ (parameter ("mix").convertFrom0to1 (parameter ("mix").getValue()), 1.0f);
    EXPECT_EQ (static_cast<KelvarisLumAudioProcessor*> (processor)->countActiveNodes(), 1);
    gui->destroy (plugin);
}

// Two producer threads push 400 changes each while this thread pops; next, indexed by each
// change's index field, checks that each producer's values arrive in order.
TEST (ClapChangeQueue, KeepsEachProducersOrderAndLosesNothingUntilFull)
{
    ChangeQueue queue;
    constexpr int perProducer = 400;

    auto produce = [&queue] (int index)
    {
        // A full queue refuses a push, and the producer yields and retries, so nothing is dropped.
        for (int i = 0; i < perProducer; ++i)
            while (! queue.push ({ index, ParameterChange::Kind::value, (double) i }))
                std::this_thread::yield();
    };

    std::thread first (produce, 0), second (produce, 1);
    int next[2] = { 0, 0 };
    int received = 0;
    bool inOrder = true;

    while (received < 2 * perProducer)
    {
        ParameterChange change;

        if (! queue.pop (change))
        {
            std::this_thread::yield();
            continue;
        }

        // When order is kept, plainValue equals the number of changes already received from that
        // producer.
        inOrder = inOrder && change.plainValue == next[change.index];
        ++next[change.index];
        ++received;
    }

    first.join();
    second.join();
    EXPECT_TRUE (inOrder);
    ParameterChange extra;
    EXPECT_FALSE (queue.pop (extra)) << "empty after every change was taken";

    // The drained queue must then take exactly capacity entries and refuse one more.
    for (size_t i = 0; i < ChangeQueue::capacity; ++i)
        ASSERT_TRUE (queue.push ({ 0, ParameterChange::Kind::value, 0.0 }));

    EXPECT_FALSE (queue.push ({ 0, ParameterChange::Kind::value, 0.0 })) << "full";
}

TEST (ClapStreams, AStreamThatNeverEndsIsRefused)
{
    // endless fills any buffer and never reports an end, so readWholeStream has to give up and
    // return false.
    clap_istream_t endless { nullptr, [] (const clap_istream_t*, void* buffer, uint64_t size) -> int64_t
                             {
                                 std::memset (buffer, 0x21, size);
                                 return (int64_t) size;
                             } };
    juce::MemoryBlock block;
    EXPECT_FALSE (KelvarisLum::Clap::readWholeStream (endless, block));

    // Reports one more byte than it was asked for.
    clap_istream_t liar { nullptr, [] (const clap_istream_t*, void*, uint64_t size) -> int64_t
                          { return (int64_t) size + 1; } };
    juce::MemoryBlock other;
    EXPECT_FALSE (KelvarisLum::Clap::readWholeStream (liar, other)) << "claims more than it was asked for";

    // Claims more bytes were written than it was given.
    clap_ostream_t greedy { nullptr, [] (const clap_ostream_t*, const void*, uint64_t size) -> int64_t
                            { return (int64_t) size + 5; } };
    EXPECT_FALSE (KelvarisLum::Clap::writeWholeBlock (greedy, juce::MemoryBlock (10)));
}

// Up to the cap a stream is read whole, however the host cuts it; one byte more and it is refused.
TEST (ClapStreams, AStreamUpToTheCapIsReadWholeAndOneByteMoreIsRefused)
{
    // A test stream of remaining bytes, handed out at most piece bytes at a time; byte k holds k
    // mod 256.
    struct Source
    {
        std::uint64_t remaining;
        std::uint64_t piece;
        std::uint64_t position = 0;
    };

    const auto read = [] (const clap_istream_t* stream, void* buffer, uint64_t size) -> int64_t
    {
        auto& source = *static_cast<Source*> (stream->ctx);
        const auto n = std::min ({ size, source.remaining, source.piece });
        auto* bytes = static_cast<unsigned char*> (buffer);

        for (uint64_t i = 0; i < n; ++i)
            bytes[i] = (unsigned char) (source.position + i);

        source.position += n;
        source.remaining -= n;
        return (int64_t) n;
    };

    // The largest state block size the reader accepts.
    constexpr std::uint64_t cap = KelvarisLum::maxStateBlockBytes;
    // Each pair is a total length and a piece size: a single byte, exactly one piece, pieces that
    // do not divide the length evenly, and the cap itself in large and in odd-sized pieces.
    const std::pair<std::uint64_t, std::uint64_t> lengthsAndPieces[] = { { 1, 1 }, { 4096, 4096 }, { 4097, 7 },
                                                                         { cap, 1u << 20 }, { cap, 65521 } };

    for (const auto& [length, piece] : lengthsAndPieces)
    {
        Source source { length, piece };
        clap_istream_t stream { &source, read };
        juce::MemoryBlock block;
        ASSERT_TRUE (KelvarisLum::Clap::readWholeStream (stream, block)) << length;
        ASSERT_EQ (block.getSize(), length);
        // The last byte shows nothing was dropped or shifted; for length 4097 it holds 4096 mod
        // 256 = 0.
        EXPECT_EQ ((unsigned char) block[(size_t) length - 1], (unsigned char) (length - 1)) << length;
    }

    // One byte past the cap must be refused.
    Source tooLong { cap + 1, 1u << 20 };
    clap_istream_t stream { &tooLong, read };
    juce::MemoryBlock block;
    EXPECT_FALSE (KelvarisLum::Clap::readWholeStream (stream, block));
}

// The layer makes room at once for the length a state block's header states; the stream is
// still read to its end, whatever the header says.
TEST (ClapStreams, AStreamIsReadWholeWhateverItsHeaderStates)
{
    // The stated lengths lie below, equal to and far above the real payload, and include a
    // negative value and the largest int.
    for (const std::int32_t stated : { 5000, 10, 4000000, -1, std::numeric_limits<std::int32_t>::max() })
    {
        juce::MemoryOutputStream bytes;
        bytes.writeInt (0x21324356);
        // The length field follows the leading int, and the body is always 5000 bytes long.
        bytes.writeInt (stated);

        for (int i = 0; i < 5000; ++i)
            bytes.writeByte ((char) ('a' + i % 26));

        MemoryStreams stream;
        const auto* data = static_cast<const unsigned char*> (bytes.getData());
        stream.data.assign (data, data + bytes.getDataSize());
        // Reads are cut into pieces of 4093 bytes, so the reader needs several calls.
        stream.maxPiece = 4093;
        juce::MemoryBlock block;

        ASSERT_TRUE (KelvarisLum::Clap::readWholeStream (stream.in, block)) << stated;
        // All 5008 bytes must come back, header included, whatever length the header states.
        EXPECT_EQ (block, bytes.getMemoryBlock()) << stated;
    }
}

TEST_F (ClapLayer, AnEditorThatResizesItselfAsksTheHostForRoom)
{
    auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    // The layer's editor host keeps the editor, and the processor must report that editor as its
    // active one.
    auto* editor = Plugin::from (plugin)->editorHost()->getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (processor->getActiveEditor(), editor);

    const auto width = editor->getWidth() + 24;
    const auto height = editor->getHeight() + 12;
    // An editor-side resize is forwarded to the host as exactly one request_resize.
    editor->setSize (width, height);
    ASSERT_EQ (host.resizeRequests.size(), 1u);
    EXPECT_EQ (host.resizeRequests[0], std::make_pair ((uint32_t) width, (uint32_t) height));

    // A size the host sets is no request of the editor's.
    if (gui->can_resize (plugin))
    {
        // The host sets a size only if resizing is offered, and doing so must add no request.
        EXPECT_TRUE (gui->set_size (plugin, (uint32_t) width + 8, (uint32_t) height + 8));
    }

    EXPECT_EQ (host.resizeRequests.size(), 1u);
    gui->destroy (plugin);
    EXPECT_EQ (processor->getActiveEditor(), nullptr) << "the processor knows its editor is gone";
}

// Hosts such as qtractor apply a plug-in's own parameter change without taking it for an edit
// of the project: the plug-in marks it dirty itself, once per edit, on the main thread, once
// the host has the change (the end of a drag, or a change made without a gesture).
TEST_F (ClapLayer, AUsersParameterEditMarksTheProjectDirtyOnceTheHostHasIt)
{
    auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    auto& knob = parameter ("globalGainDb");

    struct Case
    {
        const char* name;
        std::function<void()> edit;
        int marks;
    };

    // The cases run in sequence on one knob: the third leaves a drag open and the fourth closes
    // it, so a held drag marks nothing and its end marks once. The last case overflows the queue
    // and still marks only once.
    const Case cases[] = {
        { "a knob drag", [&] { editorDrags ("globalGainDb", { 1.0f, 2.5f, 4.0f }); }, 1 },
        { "a change without a gesture", [&] { knob.setValueNotifyingHost (knob.convertTo0to1 (-3.0f)); }, 1 },
        { "a drag still held",
          [&]
          {
              knob.beginChangeGesture();
              knob.setValueNotifyingHost (knob.convertTo0to1 (5.0f));
          },
          0 },
        { "the end of that drag", [&] { knob.endChangeGesture(); }, 1 },
        { "more drags than the queue holds",
          [&]
          {
              for (size_t i = 0; i < ChangeQueue::capacity; ++i)
                  editorDrags ("mix", { 0.25f, 0.5f });
          },
          1 },
    };

    // Inactive, the host collects the changes with flush, on its main thread.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("inactive: ") + c.name);
        const auto before = host.dirtyMarks;
        c.edit();
        EXPECT_EQ (host.dirtyMarks, before) << "not before the host has the change";
        OutputEvents out;
        // The mark follows the flush that hands the change to the host, not the edit itself.
        params->flush (plugin, nullptr, out.get());
        EXPECT_FALSE (out.events.empty());
        EXPECT_EQ (host.dirtyMarks - before, c.marks);
    }

    // Active, process hands the changes over on the audio thread and asks for the main thread.
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 64));
    ASSERT_TRUE (plugin->start_processing (plugin));
    InputEvents none;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("processing: ") + c.name);
        const auto before = host.dirtyMarks;
        const auto callbacksBefore = host.callbackRequests;
        c.edit();
        OutputEvents out;
        // Process hands over the changes, but the mark must wait for the main thread, so a
        // callback is requested only when a mark is due.
        ASSERT_EQ (processBlock (none, out), CLAP_PROCESS_CONTINUE);
        EXPECT_FALSE (out.events.empty());
        EXPECT_EQ (host.dirtyMarks, before) << "mark_dirty is a main-thread call";
        EXPECT_EQ (host.callbackRequests > callbacksBefore, c.marks > 0);

        // There are two rounds of on_main_thread, yet the count must still equal the case's marks,
        // so no mark is repeated.
        plugin->on_main_thread (plugin);
        plugin->on_main_thread (plugin);
        EXPECT_EQ (host.dirtyMarks - before, c.marks);
    }
}

// Automation and the host's own controls are the host's business: a value it sent marks
// nothing, with an open editor following it or not, whether it came with process or flush.
TEST_F (ClapLayer, AValueTheHostSentMarksNothing)
{
    auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));

    // Runs main-thread callbacks and the message loop several times, so every deferred update, the
    // editor's included, has run.
    const auto settle = [&]
    {
        for (int i = 0; i < 5; ++i)
        {
            plugin->on_main_thread (plugin);
            Plugin::from (plugin)->messageLoop()->dispatchPending();
        }
    };

    InputEvents toInactive;
    toInactive.add (paramValueEvent (0, idOf ("resonance"), 0.8));
    toInactive.add (paramValueEvent (0, idOf ("rootNote"), 4.0));
    OutputEvents fromInactive;
    // These values are sent with flush while the plug-in is inactive.
    params->flush (plugin, toInactive.get(), fromInactive.get());
    settle();

    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 64));
    ASSERT_TRUE (plugin->start_processing (plugin));
    InputEvents automation;
    automation.add (paramValueEvent (5, idOf ("resonance"), 0.3));
    // Automation of resonance at sample 5 and of bypass at sample 9.
    automation.add (paramValueEvent (9, idOf ("bypass"), 1.0));
    OutputEvents fromProcess;
    ASSERT_EQ (processBlock (automation, fromProcess), CLAP_PROCESS_CONTINUE);
    settle();
    OutputEvents later;
    // An empty later block catches anything reported one block late.
    ASSERT_EQ (processBlock (InputEvents(), later), CLAP_PROCESS_CONTINUE);
    settle();

    EXPECT_FLOAT_EQ (parameter ("resonance").convertFrom0to1 (parameter ("resonance").getValue()), 0.3f);
    EXPECT_FLOAT_EQ (parameter ("rootNote").convertFrom0to1 (parameter ("rootNote").getValue()), 4.0f);
    EXPECT_TRUE (fromInactive.events.empty() && fromProcess.events.empty() && later.events.empty());
    EXPECT_EQ (host.dirtyMarks, 0);
    gui->destroy (plugin);
}

TEST_F (ClapLayer, NodeEditsMarkTheProjectDirtyAndARestoreDoesNot)
{
    auto& lum = *static_cast<KelvarisLumAudioProcessor*> (processor);

    // addNode and setNode each count as a user edit, giving one mark each.
    const auto index = lum.addNode (440.0f, 0.0f);
    lum.setNode (index, 880.0f, 6.0f);
    EXPECT_EQ (host.dirtyMarks, 2);

    KelvarisLumAudioProcessor source;
    juce::MemoryBlock block;
    source.getStateInformation (block);
    MemoryStreams stream;
    stream.data.assign ((const unsigned char*) block.getData(), (const unsigned char*) block.getData() + block.getSize());

    auto* state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
    ASSERT_TRUE (state->load (plugin, &stream.in));
    // Loading a default state replaces the nodes without adding a mark.
    EXPECT_EQ (host.dirtyMarks, 2);
}

// Past the per-block cap of note and MIDI events, the block's last note-on still reaches the
// processor: MIDI follow plays it (root C and Center C4: the shift is the note minus 60).
TEST_F (ClapLayer, ACrowdedBlockKeepsItsLastNoteOn)
{
    enum class Kind
    {
        clapNotes,
        midi
    };

    struct Case
    {
        const char* name;
        Kind kind;
        int noteOns;
        bool endsWithANoteOff;
    };

    // The counts sit around 1024, on both sides of the per-block cap, for CLAP notes and for raw
    // MIDI; the last case of each kind ends with a note-off for the last key.
    const Case cases[] = {
        { "1,023 CLAP note-ons", Kind::clapNotes, 1023, false },
        { "1,024 CLAP note-ons", Kind::clapNotes, 1024, false },
        { "1,025 CLAP note-ons", Kind::clapNotes, 1025, false },
        { "2,000 CLAP note-ons", Kind::clapNotes, 2000, false },
        { "2,000 CLAP note-ons, then a note-off", Kind::clapNotes, 2000, true },
        { "1,023 MIDI note-ons", Kind::midi, 1023, false },
        { "1,024 MIDI note-ons", Kind::midi, 1024, false },
        { "1,025 MIDI note-ons", Kind::midi, 1025, false },
        { "2,000 MIDI note-ons", Kind::midi, 2000, false },
        { "2,000 MIDI note-ons, then one of velocity 0", Kind::midi, 2000, true },
    };

    constexpr uint32_t frames = 512;
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, frames));
    ASSERT_TRUE (plugin->start_processing (plugin));
    auto& lum = *static_cast<KelvarisLumAudioProcessor*> (processor);
    Audio audio (2, frames, false);
    OutputEvents out;
    out.events.reserve (64);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InputEvents events;
        events.add (paramValueEvent (0, idOf ("midiFollow"), 1.0));
        const auto total = c.noteOns + (c.endsWithANoteOff ? 1 : 0);

        for (int i = 0; i < total; ++i)
        {
            // Events are spread over the block in time order: for a total of 2000, i 1999 gives
            // 1999 × 512 / 2000 = 511.
            const auto time = (uint32_t) ((std::int64_t) i * frames / total);
            const auto isLastNoteOn = i == c.noteOns - 1;
            const auto isNoteOff = i >= c.noteOns;
            // Every note-on but the last plays 50; the last 71, and the note-off is for 71.
            const auto key = (uint8_t) (isLastNoteOn || isNoteOff ? 71 : 50);

            // For MIDI, the note-off is sent as a note-on with velocity 0.
            if (c.kind == Kind::clapNotes)
                events.add (noteEvent (isNoteOff ? CLAP_EVENT_NOTE_OFF : CLAP_EVENT_NOTE_ON, time, key, 0.8));
            else
                events.add (midiEvent (time, 0x90, key, isNoteOff ? 0 : 100));
        }

        // A block with note 60 first, so that nothing of the block before counts.
        InputEvents reset;
        // Note 60 gives a shift of 0, which confirms the starting point before the crowded block.
        reset.add (midiEvent (0, 0x90, 60, 100));
        auto resetData = audio.processData (frames, reset, out);
        ASSERT_EQ (plugin->process (plugin, &resetData), CLAP_PROCESS_CONTINUE);
        ASSERT_FLOAT_EQ (lum.getGlobalSemitoneOffset(), 0.0f);

        // The crowded block is processed under allocation counting.
        auto data = audio.processData (frames, events, out);
        AllocationCounting::start();
        const auto status = plugin->process (plugin, &data);
        const auto allocations = AllocationCounting::stop();
        ASSERT_EQ (status, CLAP_PROCESS_CONTINUE);
        EXPECT_EQ (allocations, 0);
        // Key 71 minus 60 gives 11, and this holds even when a note-off for 71 follows.
        EXPECT_FLOAT_EQ (lum.getGlobalSemitoneOffset(), 11.0f);
    }
}

// Reset clears what the filters still hold from before, as a host expects after a jump.
TEST_F (ClapLayer, ResetStopsTheFiltersRinging)
{
    constexpr uint32_t frames = 256;
    auto& lum = *static_cast<KelvarisLumAudioProcessor*> (processor);
    lum.addNode (1000.0f, 0.0f);
    auto& resonance = parameter ("resonance");
    // A normalised 1.0 sets resonance to the top of its range.
    resonance.setValueNotifyingHost (1.0f);
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, frames));
    ASSERT_TRUE (plugin->start_processing (plugin));

    // A tone at the node's frequency, then silence: what comes out of the silence is ringing.
    const auto peakOfTheSilenceAfterATone = [&] (bool resetBetween)
    {
        InputEvents none;
        OutputEvents out;
        Audio tone (2, frames, false);

        for (uint32_t block = 0; block < 8; ++block)
        {
            // Eight blocks of a 1000 Hz sine at amplitude 0.5; block × frames carries the phase on
            // across blocks.
            for (uint32_t i = 0; i < frames; ++i)
                tone.in (0)[i] = tone.in (1)[i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f
                                                                   * (float) (block * frames + i) / 48000.0f);

            auto data = tone.processData (frames, none, out);
            plugin->process (plugin, &data);
        }

        // reset is called between the tone and the silence while the plug-in is still processing.
        if (resetBetween)
            plugin->reset (plugin);

        Audio silence (2, frames, false);
        auto quiet = silence.processData (frames, none, out);
        plugin->process (plugin, &quiet);
        float peak = 0.0f;

        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                peak = std::max (peak, std::abs (silence.out (c)[i]));

        return peak;
    };

    // Without a reset, the tail exceeds 0.05; with one, the silence must come out exactly zero.
    EXPECT_GT (peakOfTheSilenceAfterATone (false), 0.05f) << "without a reset the filters ring on";
    EXPECT_EQ (peakOfTheSilenceAfterATone (true), 0.0f);
}
