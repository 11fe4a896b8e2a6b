/*
 * Checks each CLAP extension the plug-in offers against the values and refusals a host relies on:
 * audio and note ports, the seventeen parameters and their texts, latency and tail, the timer and
 * descriptor hooks of the message loop, and state save and load. The ClapExtensions fixture
 * initialises one instance per test and wraps the common calls: hostSets pushes values through
 * params flush, valueOf reads them back with get_value, save returns the state bytes, and
 * savedValue decodes a block with a separate processor. Most state tests take the saved bytes
 * first and compare them after a refused load, so a refusal must leave the instance exactly as it
 * was.
 */
#include <gtest/gtest.h>

#include "ClapTestHost.h"

#include "processor/PluginProcessor.h"
#include "support/DamagedStateTexts.h"
#include "support/StateBlocks.h"

#include <cmath>
#include <set>

using namespace ClapTest;

namespace
{
class ClapExtensions : public ::testing::Test
{
protected:
    // An ASSERT failing in SetUp skips the test body, so no body runs against an uninitialised
    // instance.
    void SetUp() override { ASSERT_TRUE (instance.init()); }

    // Fetches an extension by id and returns it by reference; a missing extension is reported with
    // the id that was asked for.
    template <typename Extension>
    const Extension& ext (const char* id)
    {
        auto* e = instance.extension<Extension> (id);
        EXPECT_NE (e, nullptr) << id;
        return *e;
    }

    // Saves through an in-memory stream and returns the bytes the plug-in wrote.
    std::vector<unsigned char> save()
    {
        MemoryStreams stream;
        EXPECT_TRUE (ext<clap_plugin_state_t> (CLAP_EXT_STATE).save (instance.plugin, &stream.out));
        return stream.data;
    }

    /** Values the host sets through flush while the plug-in is inactive. */
    void hostSets (std::initializer_list<std::pair<const char*, double>> values)
    {
        // All values are stamped at time 0 and go through a single flush call.
        InputEvents events;

        for (const auto& [name, value] : values)
            events.add (paramValueEvent (0, instance.paramId (name), value));

        OutputEvents out;
        ext<clap_plugin_params_t> (CLAP_EXT_PARAMS).flush (instance.plugin, events.get(), out.get());
    }

    double valueOf (const char* name)
    {
        // -1000 lies outside every parameter's range, so a failed read shows up as an impossible
        // value as well as a failed check.
        double value = -1000.0;
        EXPECT_TRUE (ext<clap_plugin_params_t> (CLAP_EXT_PARAMS).get_value (instance.plugin, instance.paramId (name), &value));
        return value;
    }

    // Declared before instance on purpose: members are built in declaration order and destroyed in
    // reverse, so the instance is created after, and destroyed before, the entry and host it uses.
    Entry entry;
    Host host;
    Instance instance { entry, host };
};

// 32-bit FNV-1a with its standard offset basis and prime; the expected parameter ids are computed
// with it.
uint32_t fnv1a (const std::string& text)
{
    uint32_t hash = 2166136261u;

    for (auto c : text)
    {
        // The uint8_t cast hashes each char as an unsigned byte, so bytes above 0x7F are not
        // sign-extended where char is signed.
        hash ^= (uint8_t) c;
        hash *= 16777619u;
    }

    return hash;
}

// Copies a JUCE MemoryBlock into a byte vector so it can be put into a stream or compared.
std::vector<unsigned char> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return { data, data + block.getSize() };
}

/** What a saved block holds for one parameter, read by a processor of the test's own. */
float savedValue (const std::vector<unsigned char>& block, const char* parameterId)
{
    // A fresh processor, so decoding the block never touches the instance under test.
    KelvarisLumAudioProcessor reader;
    reader.setStateInformation (block.data(), (int) block.size());
    // getRawParameterValue gives the atomic plain value for the string id, read once with load.
    return reader.parameters.getRawParameterValue (parameterId)->load();
}
} // namespace

TEST_F (ClapExtensions, AudioPortsAreOneStereoPairThatMayBeMono)
{
    const auto& ports = ext<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    const auto& configs = ext<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    auto* p = instance.plugin;

    struct Expected
    {
        const char* layout;
        uint32_t channels;
        const char* type;
    };

    for (const auto& row : { Expected { "stereo", 2, CLAP_PORT_STEREO }, Expected { "mono", 1, CLAP_PORT_MONO } })
    {
        // Configuration index 0 is stereo and 1 is mono; the ports are queried again after each
        // select, so the channel count must follow the selected layout.
        ASSERT_TRUE (configs.select (p, row.channels == 1 ? 1 : 0)) << row.layout;

        for (bool isInput : { true, false })
        {
            ASSERT_EQ (ports.count (p, isInput), 1u);
            clap_audio_port_info_t info {};
            ASSERT_TRUE (ports.get (p, 0, isInput, &info));
            EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
            EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_IS_MAIN, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
            EXPECT_EQ (info.channel_count, row.channels) << row.layout;
            EXPECT_STREQ (info.port_type, row.type);
            // Index 1 is past the single port, and a null info pointer is refused.
            EXPECT_FALSE (ports.get (p, 1, isInput, &info));
            EXPECT_FALSE (ports.get (p, 0, isInput, nullptr));

            clap_audio_port_info_t other {};
            ASSERT_TRUE (ports.get (p, 0, ! isInput, &other));
            // Each port names the opposite direction's port as its in-place pair.
            EXPECT_EQ (info.in_place_pair, other.id) << "in-place pair";
        }
    }

    // Two configurations, in the order the select calls above assume.
    ASSERT_EQ (configs.count (p), 2u);
    clap_audio_ports_config_t config {};
    ASSERT_TRUE (configs.get (p, 0, &config));
    EXPECT_EQ (config.main_input_channel_count, 2u);
    EXPECT_EQ (config.main_output_channel_count, 2u);
    ASSERT_TRUE (configs.get (p, 1, &config));
    EXPECT_EQ (config.main_input_channel_count, 1u);
    EXPECT_FALSE (configs.get (p, 2, &config));
    EXPECT_FALSE (configs.select (p, 9)) << "unknown configuration";

    // Once started, the layout is fixed: selecting even the current configuration is refused.
    ASSERT_TRUE (instance.start (48000.0, 256));
    EXPECT_FALSE (configs.select (p, 0)) << "layout change while active";
}

TEST_F (ClapExtensions, NotePortsAreOneInputForClapAndMidi)
{
    const auto& notes = ext<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    EXPECT_EQ (notes.count (instance.plugin, true), 1u);
    EXPECT_EQ (notes.count (instance.plugin, false), 0u);

    clap_note_port_info_t info {};
    ASSERT_TRUE (notes.get (instance.plugin, 0, true, &info));
    // The input accepts both CLAP and MIDI note dialects and prefers CLAP.
    EXPECT_EQ (info.supported_dialects, (uint32_t) (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));
    EXPECT_EQ (info.preferred_dialect, (uint32_t) CLAP_NOTE_DIALECT_CLAP);
    EXPECT_FALSE (notes.get (instance.plugin, 0, false, &info));
    EXPECT_FALSE (notes.get (instance.plugin, 1, true, &info));
}

TEST_F (ClapExtensions, ParametersAreTheSeventeenWithStableIdsAndPlainRanges)
{
    struct Row
    {
        const char* id;
        const char* name;
        double minimum, maximum, defaultValue;
        bool stepped, isEnum;
    };

    // Rows follow parameter index order; ranges and defaults are plain values, so Output runs from
    // -24 to 48 with default 0 rather than a normalised 0 to 1.
    const Row rows[] = {
        { "bypass", "Bypass", 0, 1, 0, true, false },
        { "holdSpectrum", "Hold Spectrum", 0, 1, 0, true, false },
        { "noteSnap", "Notes", 0, 1, 0, true, false },
        { "harmonicSnap", "Harmonics", 0, 1, 0, true, false },
        { "midiFollow", "MIDI Follow", 0, 1, 0, true, false },
        { "rootNote", "Root Note", 0, 11, 0, true, true },
        { "mode", "Mode", 0, 4, 0, true, true },
        { "centerTarget", "Center", 0, 1, 1, true, true },
        { "freqOffsetSemitones", "Freq", -48, 48, 0, false, false },
        { "globalGainDb", "Output", -24, 48, 0, false, false },
        { "freqSpread", "Freq Spread", -1, 1, 0, false, false },
        { "stereoSpreadCents", "Stereo Spread", -70, 70, 0, false, false },
        { "steepness", "Steepness", 0, 1, 0.55, false, false },
        { "resonance", "Resonance", 0, 1, 0.55, false, false },
        { "noise", "Noise", 0, 1, 0, false, false },
        { "noteGridFilter", "Note Grid", 0, 6, 0, true, true },
        { "mix", "Mix", 0, 1, 1, false, false },
    };

    const auto& params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_EQ (params.count (instance.plugin), std::size (rows));
    std::set<clap_id> ids;

    for (uint32_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        clap_param_info_t info {};
        // get_info is addressed by index i, while get_value below takes the hashed id.
        ASSERT_TRUE (params.get_info (instance.plugin, i, &info)) << row.id;
        // The id is a hash of the string ID: it survives any reordering of the parameters.
        EXPECT_EQ (info.id, fnv1a (row.id)) << row.id;
        EXPECT_STREQ (info.name, row.name) << row.id;
        EXPECT_STREQ (info.module, "") << row.id;
        EXPECT_NEAR (info.min_value, row.minimum, 1e-6) << row.id;
        EXPECT_NEAR (info.max_value, row.maximum, 1e-6) << row.id;
        EXPECT_NEAR (info.default_value, row.defaultValue, 1e-6) << row.id;
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u) << row.id;
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, row.stepped) << row.id;
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_ENUM) != 0, row.isEnum) << row.id;
        // No parameter carries the bypass, read-only or hidden flag, including the one named
        // Bypass.
        EXPECT_EQ (info.flags & (CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN), 0u) << row.id;

        double value = -1000.0;
        ASSERT_TRUE (params.get_value (instance.plugin, info.id, &value)) << row.id;
        // A fresh instance reports each default through get_value.
        EXPECT_NEAR (value, row.defaultValue, 1e-6) << row.id;
        ids.insert (info.id);
    }

    // The set drops duplicates, so a size of seventeen shows that all the hashes differ.
    EXPECT_EQ (ids.size(), std::size (rows)) << "ids must be unique";
    clap_param_info_t info {};
    // 17 is one past the last index.
    EXPECT_FALSE (params.get_info (instance.plugin, 17, &info));
    EXPECT_FALSE (params.get_info (instance.plugin, 0, nullptr));
    double value = 0.0;
    // An id the plug-in does not know, and a null result pointer, are both refused.
    EXPECT_FALSE (params.get_value (instance.plugin, 12345, &value));
    EXPECT_FALSE (params.get_value (instance.plugin, fnv1a ("mix"), nullptr));
}

TEST_F (ClapExtensions, ParameterTextsComeFromTheFramework)
{
    struct Row
    {
        const char* name;
        double value;
        const char* text;
    };

    const auto& params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    // paramId looks parameters up by display name, so these rows use names rather than string ids;
    // each value must turn into its text and back exactly, for example Root Note 4 reads E and E
    // gives 4.
    for (const auto& row : { Row { "Root Note", 4, "E" }, Row { "Mode", 2, "Minor" }, Row { "Center", 0, "C3" },
                             Row { "Note Grid", 4, "Triad" }, Row { "Bypass", 1, "On" }, Row { "Bypass", 0, "Off" } })
    {
        const auto id = instance.paramId (row.name);
        char text[64] {};
        ASSERT_TRUE (params.value_to_text (instance.plugin, id, row.value, text, sizeof (text))) << row.name;
        EXPECT_STREQ (text, row.text) << row.name;

        double back = -1.0;
        ASSERT_TRUE (params.text_to_value (instance.plugin, id, row.text, &back)) << row.name;
        EXPECT_DOUBLE_EQ (back, row.value) << row.name;
    }

    // Numbers round-trip through their own text.
    const auto gain = instance.paramId ("Output");
    char text[64] {};
    // Numeric text may be rounded, so the round trip only has to come back within 0.01.
    ASSERT_TRUE (params.value_to_text (instance.plugin, gain, 12.5, text, sizeof (text)));
    double back = 0.0;
    ASSERT_TRUE (params.text_to_value (instance.plugin, gain, text, &back));
    EXPECT_NEAR (back, 12.5, 0.01);

    // A short buffer gets a terminated prefix.
    char tiny[3] = { 'x', 'x', 'x' };
    // tiny starts filled with x, so a zero in the last of its three bytes shows the text was cut
    // short and terminated inside the buffer.
    ASSERT_TRUE (params.value_to_text (instance.plugin, instance.paramId ("Mode"), 4, tiny, sizeof (tiny)));
    EXPECT_EQ (tiny[2], 0);
}

TEST_F (ClapExtensions, ParameterTextCallsRefuseWhatTheyCannotMean)
{
    const auto& params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    const auto mix = instance.paramId ("Mix");
    const auto mode = instance.paramId ("Mode");
    const auto bypass = instance.paramId ("Bypass");
    char text[32] {};
    double value = 0.0;

    // Each row pairs one bad argument with otherwise valid ones, so the named cause alone must
    // produce the refusal.
    struct Refusal
    {
        const char* name;
        bool refused;
    };

    // Every call runs while the initializer list is built, before the loop; each row records only
    // whether its call failed, and text and value are shared scratch space.
    for (const auto& row : {
             Refusal { "text of an unknown id", ! params.value_to_text (instance.plugin, 42, 0.5, text, sizeof (text)) },
             Refusal { "no buffer", ! params.value_to_text (instance.plugin, mix, 0.5, nullptr, 32) },
             Refusal { "empty buffer", ! params.value_to_text (instance.plugin, mix, 0.5, text, 0) },
             Refusal { "NaN value", ! params.value_to_text (instance.plugin, mix, std::nan (""), text, sizeof (text)) },
             Refusal { "value of an unknown id", ! params.text_to_value (instance.plugin, 42, "0.5", &value) },
             Refusal { "no text", ! params.text_to_value (instance.plugin, mix, nullptr, &value) },
             Refusal { "no result", ! params.text_to_value (instance.plugin, mix, "0.5", nullptr) },
             Refusal { "words for a number", ! params.text_to_value (instance.plugin, mix, "loud", &value) },
             Refusal { "empty text for a number", ! params.text_to_value (instance.plugin, mix, "", &value) },
             Refusal { "unknown choice", ! params.text_to_value (instance.plugin, mode, "Dorian", &value) },
             Refusal { "unknown switch word", ! params.text_to_value (instance.plugin, bypass, "maybe", &value) },
         })
        EXPECT_TRUE (row.refused) << row.name;
}

TEST_F (ClapExtensions, LatencyIsZeroAndTheTailIsAThirdOfASecondInSamples)
{
    const auto& latency = ext<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    const auto& tail = ext<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    // Before activation the tail uses a 44.1 kHz rate: 0.35 s × 44100 = 15435 samples.
    EXPECT_EQ (latency.get (instance.plugin), 0u);
    EXPECT_EQ (tail.get (instance.plugin), 15435u) << "0.35 s at the default 44.1 kHz";

    // After starting at 96 kHz the tail follows the new rate, 0.35 × 96000 = 33600, while latency
    // stays zero.
    ASSERT_TRUE (instance.start (96000.0, 512));
    EXPECT_EQ (tail.get (instance.plugin), 33600u);
    EXPECT_EQ (latency.get (instance.plugin), 0u);
}

TEST_F (ClapExtensions, TheMessageLoopRunsOnTheHostsTimerAndDescriptors)
{
    // Init registered exactly one timer; timerPeriods maps timer id to period, and CLAP periods
    // are in milliseconds, so 20 is 20 ms.
    ASSERT_EQ (host.timerPeriods.size(), 1u);
    EXPECT_EQ (host.timerPeriods.begin()->second, 20u);
    // The framework's message queue is a socket: it must be among the descriptors.
    EXPECT_FALSE (host.fdFlags.empty());

    // Every registered descriptor must ask for read readiness.
    for (const auto& [fd, flags] : host.fdFlags)
        EXPECT_NE (flags & CLAP_POSIX_FD_READ, 0u) << fd;

    const auto& timer = ext<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    const auto& fds = ext<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
    // The registered timer id and descriptor are passed back to the plug-in, followed by ids it
    // never registered; all four calls must simply return.
    timer.on_timer (instance.plugin, host.timerPeriods.begin()->first);
    timer.on_timer (instance.plugin, 999); // not ours: ignored
    fds.on_fd (instance.plugin, host.fdFlags.begin()->first, CLAP_POSIX_FD_READ);
    fds.on_fd (instance.plugin, -1, CLAP_POSIX_FD_READ);
}

TEST (ClapMessageLoop, GivesBackTimersAndDescriptorsWhenDestroyed)
{
    Entry entry;
    Host host;

    {
        // Two live instances register one timer each.
        Instance first (entry, host);
        ASSERT_TRUE (first.init());
        Instance second (entry, host);
        ASSERT_TRUE (second.init());
        EXPECT_EQ (host.timerPeriods.size(), 2u);
    }

    // Destroying both instances returns every timer and descriptor to the host.
    EXPECT_TRUE (host.timerPeriods.empty());
    EXPECT_TRUE (host.fdFlags.empty());

    // A host without timer or descriptor support still gets a working plug-in.
    Host bare;
    bare.offerTimers = false;
    bare.offerFds = false;
    Instance plain (entry, bare);
    ASSERT_TRUE (plain.init());
    // Init and start must still succeed with neither timers nor descriptors on offer.
    EXPECT_TRUE (plain.start (44100.0, 64));
}

TEST_F (ClapExtensions, StateIsExactlyTheProcessorsBlockAndRoundTrips)
{
    const auto& params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    InputEvents events;
    // Values are plain: Mix 0.3 and Mode index 3.
    events.add (paramValueEvent (0, instance.paramId ("Mix"), 0.3));
    events.add (paramValueEvent (0, instance.paramId ("Mode"), 3));
    OutputEvents out;
    params.flush (instance.plugin, events.get(), out.get());
    EXPECT_TRUE (out.events.empty()) << "values the host sets are not reported back to it as edits";

    const auto block = save();
    // Block layout: four fixed header bytes, a little-endian length in bytes 4 to 7, the text, and
    // a trailing zero byte; the length is therefore the size minus 9, so a 100-byte block records
    // 91.
    ASSERT_GT (block.size(), 9u);
    EXPECT_EQ (block[0], 0x56);
    EXPECT_EQ (block[1], 0x43);
    EXPECT_EQ (block[2], 0x32);
    EXPECT_EQ (block[3], 0x21);
    const auto length = (uint32_t) block[4] | ((uint32_t) block[5] << 8) | ((uint32_t) block[6] << 16) | ((uint32_t) block[7] << 24);
    EXPECT_EQ (length, block.size() - 9);
    EXPECT_EQ (block.back(), 0);
    // The block is decoded by a separate processor, so this checks the saved bytes and not the
    // live instance.
    EXPECT_NEAR (savedValue (block, "mix"), 0.3f, 1e-6);
    EXPECT_EQ (savedValue (block, "mode"), 3.0f);

    // Into a second instance, through a stream that hands out a few bytes at a time.
    Instance second (entry, host);
    ASSERT_TRUE (second.init());
    MemoryStreams stream;
    stream.data = block;
    // Each read hands out at most 5 bytes, so load must keep reading until the block is complete.
    stream.maxPiece = 5;
    // Host callback counts taken before the load; loading must leave both unchanged.
    const auto rescansBefore = host.rescans;
    const auto dirtyMarksBefore = host.dirtyMarks;
    ASSERT_TRUE (second.extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (second.plugin, &stream.in));
    EXPECT_EQ (host.rescans, rescansBefore) << "the host reads back what it loaded; a rescan reads as an edit";
    EXPECT_EQ (host.dirtyMarks, dirtyMarksBefore);

    double mix = 0.0;
    ASSERT_TRUE (params.get_value (second.plugin, second.paramId ("Mix"), &mix));
    EXPECT_NEAR (mix, 0.3, 1e-6);

    // Saved again through a stream that takes a few bytes at a time: the same bytes.
    MemoryStreams again;
    again.maxPiece = 7;
    ASSERT_TRUE (second.extension<clap_plugin_state_t> (CLAP_EXT_STATE)->save (second.plugin, &again.out));
    // Saving in 7-byte pieces must reproduce the original block byte for byte.
    EXPECT_EQ (again.data, block);
}

TEST_F (ClapExtensions, StateLoadRefusesAnEmptyOrUnreadableStream)
{
    const auto& state = ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    // Each stream must be refused: no bytes, a failing read, 64 copies of one byte, and a null
    // stream.
    MemoryStreams empty;
    EXPECT_FALSE (state.load (instance.plugin, &empty.in)) << "empty stream";
    MemoryStreams broken;
    broken.data = { 1, 2, 3 };
    broken.failReads = true;
    EXPECT_FALSE (state.load (instance.plugin, &broken.in)) << "read error";
    MemoryStreams garbage;
    garbage.data.assign (64, 0x5a);
    EXPECT_FALSE (state.load (instance.plugin, &garbage.in)) << "garbage";
    EXPECT_FALSE (state.load (instance.plugin, nullptr));
}

TEST_F (ClapExtensions, StateLoadReadsLongExponentsAsTheProcessorDoes)
{
    // Mix 0.3 and Noise 0.4 are set first, so the values checked below can only have come from the
    // load.
    hostSets ({ { "Mix", 0.3 }, { "Noise", 0.4 } });

    // Infinite: the end of the range; zero: zero.
    MemoryStreams stream;
    // Exponents this long overflow to infinity or underflow to zero when read; infinities clamp to
    // the range end, so Output inf gives 48 and Freq Spread -1e400 gives -1.
    stream.data = bytesOf (KelvarisLumTesting::stateBlock (
        "<PARAMETERS><PARAM id=\"mix\" value=\"1e9999999999\"/><PARAM id=\"noise\" value=\"2e-9999999999\"/>"
        "<PARAM id=\"globalGainDb\" value=\"inf\"/><PARAM id=\"freqSpread\" value=\"-1e400\"/>"
        "<Nodes><Node index=\"0\" frequencyHz=\"2e-9999999999\" gainDb=\"1e9999999999\"/></Nodes></PARAMETERS>"));
    ASSERT_TRUE (ext<clap_plugin_state_t> (CLAP_EXT_STATE).load (instance.plugin, &stream.in));
    EXPECT_EQ (valueOf ("Mix"), 1.0);
    EXPECT_EQ (valueOf ("Noise"), 0.0);
    EXPECT_EQ (valueOf ("Output"), 48.0);
    EXPECT_EQ (valueOf ("Freq Spread"), -1.0);

    // The node is read from a re-saved block by a separate processor; its frequency and gain must
    // end at 18 and 24 for these overflowing inputs.
    KelvarisLumAudioProcessor reader;
    const auto block = save();
    reader.setStateInformation (block.data(), (int) block.size());
    const auto node = reader.copyNodes()[0];
    EXPECT_TRUE (node.active);
    EXPECT_EQ (node.frequencyHz, 18.0f);
    EXPECT_EQ (node.gainDb, 24.0f);
}

TEST_F (ClapExtensions, ValuesSetByTheHostWhileProcessingAreSaved)
{
    // Activated for 128-frame blocks, so the single 128-frame block below is the largest allowed.
    ASSERT_TRUE (instance.start (48000.0, 128));
    Audio audio (2, 128, true);
    InputEvents events;
    // Events land at sample offsets 5 and 9 inside the block.
    events.add (paramValueEvent (5, instance.paramId ("Output"), -6.25));
    events.add (paramValueEvent (9, instance.paramId ("Bypass"), 1.0));
    OutputEvents out;
    auto data = audio.processData (128, events, out);
    ASSERT_EQ (instance.plugin->process (instance.plugin, &data), CLAP_PROCESS_CONTINUE);

    // A value changed on the audio thread must ask the host for a main-thread callback.
    EXPECT_GE (host.callbackRequests, 1) << "the main thread must catch up";
    EXPECT_DOUBLE_EQ (valueOf ("Output"), -6.25);

    // Saved before and after the main-thread callback: both hold the host's values.
    const auto early = save();
    EXPECT_NEAR (savedValue (early, "globalGainDb"), -6.25f, 1e-6);
    EXPECT_EQ (savedValue (early, "bypass"), 1.0f);
    instance.plugin->on_main_thread (instance.plugin);
    // The main-thread callback must change nothing that is saved.
    EXPECT_EQ (save(), early);
    EXPECT_TRUE (out.events.empty()) << "host values are not echoed back";
}

TEST_F (ClapExtensions, StateLoadRefusesWhatIsNoStateAndKeepsTheOldOne)
{
    const auto& state = ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    // Noise 0.4 gives a state that differs from the defaults; every refused load below must leave
    // save returning exactly these bytes.
    hostSets ({ { "Noise", 0.4 } });
    const auto before = save();

    auto valid = before;
    auto wrongRoot = before;
    // xml is the text between the 8-byte header and the trailing zero byte.
    const std::string xml (wrongRoot.begin() + 8, wrongRoot.end() - 1);
    const auto at = xml.find ("<PARAMETERS");
    ASSERT_NE (at, std::string::npos);
    // at + 1 is the first letter after '<', so the root element is renamed; if the root starts at
    // text offset 40, byte 49 of the block changes.
    wrongRoot[8 + at + 1] = 'Q';

    struct Row
    {
        const char* name;
        std::vector<unsigned char> bytes;
        bool failReads;
    };

    // Rows cover a header with no text, a renamed root, a failing read, an unfinished four-byte
    // UTF-8 sequence, a stray continuation byte, a document type declaration, a value full of
    // references, and the saved block cut four bytes past the '=' of selectedNode, since '
    // selectedNode=' is 14 characters and 14 + 4 gives the 18.
    const Row rows[] = {
        { "empty stream", {}, false },
        { "garbage", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!' }, false },
        { "header only", std::vector<unsigned char> (valid.begin(), valid.begin() + 8), false },
        { "foreign root element", wrongRoot, false },
        { "read error", valid, true },
        // The CLAP layer's own check is the processor's: text that is not UTF-8 is refused.
        { "21 bytes ending inside a UTF-8 sequence",
          bytesOf (KelvarisLumTesting::stateBlockOfBytes ("<PARAMETERS>\xF1", std::nullopt, 0x21324356u, false)), false },
        { "a stray UTF-8 continuation byte in a value",
          bytesOf (KelvarisLumTesting::stateBlockOfBytes ("<PARAMETERS><PARAM id=\"globalGainDb\" value=\"42.\xB6" "8\"/></PARAMETERS>")),
          false },
        { "a document type",
          bytesOf (KelvarisLumTesting::stateBlock ("<!DOCTYPE PARAMETERS [<!ENTITY a \"&xa;\">]><PARAMETERS v=\"&a;\"/>")), false },
        // The framework's parser copies the whole value for every reference it appends to it:
        // 3.2 MB of them in one value took the load minutes.
        { "640,000 references in one value",
          bytesOf (KelvarisLumTesting::stateBlockOfBytes ("<PARAMETERS note=\"" + KelvarisLumTesting::repeatedText ("&amp;", 640000)
                                                          + "\"><PARAM id=\"mix\" value=\"0.5\"/></PARAMETERS>")),
          false },
        // Cut inside its root's start tag: the framework's reader would give a root, and the load
        // would clear every parameter and node and report success.
        { "the saved block cut after the selection",
          std::vector<unsigned char> (valid.begin(), valid.begin() + 8 + (std::ptrdiff_t) xml.find (" selectedNode=") + 18), false },
    };

    for (const auto& row : rows)
    {
        MemoryStreams stream;
        stream.data = row.bytes;
        stream.failReads = row.failReads;
        // Each refused load is followed by a save compared with before, so a partial load that
        // changed anything fails here.
        EXPECT_FALSE (state.load (instance.plugin, &stream.in)) << row.name;
        EXPECT_EQ (save(), before) << row.name;
    }

    // The shared list of damaged texts gets the same treatment.
    for (const auto& row : KelvarisLumTesting::damagedStateTexts())
    {
        MemoryStreams stream;
        stream.data = bytesOf (KelvarisLumTesting::stateBlockOfBytes (row.text));
        EXPECT_FALSE (state.load (instance.plugin, &stream.in)) << row.name;
        EXPECT_EQ (save(), before) << row.name;
    }

    EXPECT_FALSE (state.load (instance.plugin, nullptr));
    EXPECT_FALSE (state.save (instance.plugin, nullptr));
    clap_istream_t noRead { nullptr, nullptr };
    // A stream whose read function is null must be refused.
    EXPECT_FALSE (state.load (instance.plugin, &noRead));

    MemoryStreams failing;
    failing.failWrites = true;
    EXPECT_FALSE (state.save (instance.plugin, &failing.out)) << "write error";

    MemoryStreams stuck;
    // maxPiece 0 makes every write accept no bytes; save must report failure for a stream that
    // cannot make progress.
    stuck.maxPiece = 0;
    EXPECT_FALSE (state.save (instance.plugin, &stuck.out)) << "a stream that takes nothing";
}

// What a person adds to a saved preset by hand (a processing instruction and comments before
// the root, comments and CDATA sections inside it) loads as the preset without them.
TEST_F (ClapExtensions, StateLoadReadsAHandAnnotatedPresetAsThePlainOne)
{
    const auto& state = ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    // The unedited preset holds Mix 0.3.
    hostSets ({ { "Mix", 0.3 } });
    const auto plain = save();
    // The 8-byte header and the trailing zero are stripped so that the text can be edited.
    auto text = std::string (plain.begin() + 8, plain.end() - 1);
    text.insert (text.find ("<PARAMETERS"), "<?editor saved by hand?>\n<!-- warm pad -->\n");
    // The comment and the CDATA section each hold a Mix 0.9 element, and neither may be read as a
    // parameter.
    text.insert (text.find ("<PARAM "), "<!-- was <PARAM id=\"mix\" value=\"0.9\"/> --><![CDATA[<PARAM id=\"mix\" value=\"0.9\"/>]]>");

    // Sets Mix 0.7 first, so a load that quietly did nothing would show 0.7, then loads the bytes
    // and returns the state saved after them.
    const auto saveAfterLoading = [&] (const std::vector<unsigned char>& bytes)
    {
        hostSets ({ { "Mix", 0.7 } });
        MemoryStreams stream;
        stream.data = bytes;
        EXPECT_TRUE (state.load (instance.plugin, &stream.in));
        EXPECT_NEAR (valueOf ("Mix"), 0.3, 1.0e-6);
        return save();
    };

    // The annotated and plain presets must leave byte-identical saved states.
    EXPECT_EQ (saveAfterLoading (bytesOf (KelvarisLumTesting::stateBlockOfBytes (text))), saveAfterLoading (plain));
}

// One limit for every loader: a valid block of the largest size loads, one byte more is refused.
TEST_F (ClapExtensions, StateLoadTakesBlocksUpToTheLargestSize)
{
    const auto& state = ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    hostSets ({ { "Mix", 0.3 } });
    const auto before = save();

    // Pads a small valid text with spaces to size minus 9, so with the 8-byte header and the
    // trailing zero the block is exactly size bytes; for the largest, 16777216, the text is
    // 16777207 bytes.
    const auto validOfSize = [] (size_t size)
    {
        auto text = std::string ("<PARAMETERS><PARAM id=\"mix\" value=\"0.5\"/></PARAMETERS>");
        text.resize (size - 9, ' ');
        return bytesOf (KelvarisLumTesting::stateBlockOfBytes (text));
    };

    // 16 MiB, the largest block a load accepts.
    constexpr size_t largest = 16 * 1024 * 1024;
    MemoryStreams tooLong;
    tooLong.data = validOfSize (largest + 1);
    EXPECT_FALSE (state.load (instance.plugin, &tooLong.in));
    // The oversized block leaves the old state in place.
    EXPECT_EQ (save(), before);

    MemoryStreams whole;
    whole.data = validOfSize (largest);
    // Confirms the padding arithmetic: the block is exactly at the limit.
    ASSERT_EQ (whole.data.size(), largest);
    EXPECT_TRUE (state.load (instance.plugin, &whole.in));
    EXPECT_EQ (valueOf ("Mix"), 0.5);
}
