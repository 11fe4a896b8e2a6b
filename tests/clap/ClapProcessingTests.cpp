/*
 * Checks that the plug-in, driven through its CLAP entry as a host drives it, produces the same
 * audio as its processor driven directly through the framework, and that missing or malformed host
 * input is handled. The parameterised test loads one state block into both sides, feeds both the
 * same deterministic signal and events block by block, and records the largest sample difference.
 * Its rows vary sample rate, block sizes, channel count and in-place buffers. The reference must
 * be prepared with the same layout and prepared size the layer uses, and must apply each event at
 * the start of the piece it falls in, or the two outputs drift apart.
 */
#include <gtest/gtest.h>

#include "ClapTestHost.h"

#include "processor/PluginProcessor.h"

#include <cmath>

using namespace ClapTest;

namespace
{
/** A deterministic test signal: a sine per channel with some noise on top. */
float signalAt (uint32_t channel, uint64_t sample)
{
    // The hash mixes the sample index and the channel, so each channel gets different noise that
    // is still identical on every run; arithmetic wraps at 32 bits.
    auto seed = (uint32_t) (sample * 2654435761u + channel * 40503u);
    seed ^= seed >> 13;
    seed *= 0x5bd1e995u;
    // The top 24 bits divided by 2^24 give [0, 1), so the noise lies in [-0.5, 0.5); with the
    // sine's 0.4 and noise's 0.2 a sample stays within ±0.5 (0.4 + 0.2 × 0.5).
    const auto noise = (float) (seed >> 8) / 16777216.0f - 0.5f;
    return 0.4f * std::sin (0.031f * (float) sample * (1.0f + (float) channel)) + 0.2f * noise;
}

/** A state block with nodes, made by a processor of its own: the only way into the node
    table of the plug-in's processor. */
juce::MemoryBlock makeStateWithNodes()
{
    KelvarisLumAudioProcessor source;
    source.addNode (220.0f, 0.0f);
    source.addNode (660.0f, -3.0f);
    source.addNode (1500.0f, 6.0f);
    juce::MemoryBlock block;
    // getStateInformation writes the parameters and the node table into the block; the test
    // asserts the block is not empty before loading it.
    source.getStateInformation (block);
    return block;
}

/** Parameter values the first block sets, by string ID, display name and plain value. */
struct StartValue
{
    const char* id;
    const char* name;
    float plain;
};

// id is the framework parameter ID used on the reference, and name is the display name the CLAP
// instance is searched by; both must refer to the same parameter.
const StartValue startValues[] = {
    { "resonance", "Resonance", 0.7f }, { "steepness", "Steepness", 0.4f },
    { "mix", "Mix", 0.8f },             { "stereoSpreadCents", "Stereo Spread", 12.0f },
    { "noise", "Noise", 0.2f },         { "midiFollow", "MIDI Follow", 1.0f },
};

// One row of the parameterised test: blocks lists the frame count of each process call in turn,
// maxFrames is the largest count the instance is activated for, and inPlace makes the output
// buffers the input buffers.
struct ProcessingCase
{
    const char* name;
    double sampleRate;
    uint32_t maxFrames;
    std::vector<uint32_t> blocks;
    uint32_t channels;
    bool inPlace;
};

// googletest prints a parameter with this overload when a case fails, so a failure shows the row's
// name instead of its raw bytes.
void PrintTo (const ProcessingCase& row, std::ostream* os)
{
    *os << row.name;
}

class ClapProcessingMatchesProcessor : public ::testing::TestWithParam<ProcessingCase>
{
};

// Supplies the suffix of each instantiated test's name; the names must be unique and valid
// identifiers.
std::string caseName (const ::testing::TestParamInfo<ProcessingCase>& info)
{
    return info.param.name;
}
} // namespace

TEST_P (ClapProcessingMatchesProcessor, SampleForSample)
{
    const auto& row = GetParam();
    const auto state = makeStateWithNodes();

    // The reference: the same processor driven directly, the way the layer must drive it.
    KelvarisLumAudioProcessor reference;
    ASSERT_GT (state.getSize(), 0u);
    // The reference is loaded before it is prepared, just as the instance loads its state before
    // it is activated.
    reference.setStateInformation (state.getData(), (int) state.getSize());

    const auto set = row.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (reference.setBusesLayout (layout));
    // The reference is prepared for the same size the plug-in prepares for, which is maxFrames
    // capped at 8192: 512 stays 512, and 20000 becomes 8192.
    const auto chunk = std::min<uint32_t> (row.maxFrames, 8192);
    reference.setRateAndBufferSizeDetails (row.sampleRate, (int) chunk);
    reference.prepareToPlay (row.sampleRate, (int) chunk);

    Entry entry;
    Host host;
    Instance instance (entry, host);
    ASSERT_TRUE (instance.init());

    MemoryStreams stream;
    // The state bytes are copied into the stream's buffer, and the stream's reader hands them out
    // from the start.
    stream.data.assign ((const unsigned char*) state.getData(), (const unsigned char*) state.getData() + state.getSize());
    auto* stateExt = instance.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ASSERT_TRUE (stateExt->load (instance.plugin, &stream.in));

    // Mono rows switch the port configuration before activation; index 1 is the configuration this
    // test pairs with the reference's mono layout.
    if (row.channels == 1)
    {
        auto* configs = instance.extension<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
        ASSERT_NE (configs, nullptr);
        ASSERT_TRUE (configs->select (instance.plugin, 1));
    }

    // Activation comes after the state load and the port selection, and uses minFrames 1 with the
    // row's maxFrames.
    ASSERT_TRUE (instance.start (row.sampleRate, row.maxFrames));

    // Mix and output gain are looked up by display name and later set by id in the mid-test
    // events.
    const auto mixId = instance.paramId ("Mix");
    const auto gainId = instance.paramId ("Output");
    ASSERT_NE (mixId, CLAP_INVALID_ID);
    ASSERT_NE (gainId, CLAP_INVALID_ID);

    uint64_t position = 0;
    double worst = 0.0;

    for (size_t b = 0; b < row.blocks.size(); ++b)
    {
        const auto frames = row.blocks[b];
        // Each block gets a fresh buffer, so in-place rows overwrite only that block's input.
        Audio audio (row.channels, frames, row.inPlace);
        juce::AudioBuffer<float> expected ((int) row.channels, (int) frames);

        // Both sides get identical input; expected is then processed in place by the reference.
        for (uint32_t c = 0; c < row.channels; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                audio.in (c)[i] = expected.getWritePointer ((int) c)[i] = signalAt (c, position + i);

        InputEvents events;
        OutputEvents outEvents;
        std::vector<std::pair<uint32_t, juce::MidiMessage>> notes;
        // A parameter change as the reference sees it: the sample time within the block, the
        // framework ID and the plain value.
        struct TimedValue
        {
            uint32_t time;
            const char* id;
            float plain;
        };
        std::vector<TimedValue> values;

        // First block: the starting values; second: a note to follow and a new mix;
        // fourth: a MIDI note and more gain.
        if (b == 0)
        {
            for (const auto& start : startValues)
            {
                // Every start value is sent at time 0 of the first block; on the CLAP side these
                // are value events carrying plain values.
                events.add (paramValueEvent (0, instance.paramId (start.name), start.plain));
                values.push_back ({ 0, start.id, start.plain });
            }
        }
        else if (b == 1)
        {
            // The note-on lands in the middle of the block. Its velocity 0.8 × 127 = 101.6 is
            // rounded to 102 for the reference.
            events.add (noteEvent (CLAP_EVENT_NOTE_ON, frames / 2, 67, 0.8));
            notes.push_back ({ frames / 2, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 102) });
            // A mix change at the last frame affects only the last piece on the reference side.
            events.add (paramValueEvent (frames - 1, mixId, 0.55));
            values.push_back ({ frames - 1, "mix", 0.55f });
        }
        else if (b == 3)
        {
            // Status 0x90 is a note-on on MIDI channel 1, matching the reference's noteOn on
            // channel 1.
            events.add (midiEvent (0, 0x90, 55, 90));
            notes.push_back ({ 0, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90) });
            events.add (paramValueEvent (0, gainId, 4.5));
            values.push_back ({ 0, "globalGainDb", 4.5f });
        }

        auto data = audio.processData (frames, events, outEvents);
        // The whole block goes to the plug-in in one call; the loop below reproduces, on the
        // reference, the way that call is split.
        ASSERT_EQ (instance.plugin->process (instance.plugin, &data), CLAP_PROCESS_CONTINUE) << "block " << b;

        // Events take effect from the start of the piece they fall in; a long block is
        // processed in pieces of at most the prepared size.
        for (uint32_t start = 0; start < frames; start += chunk)
        {
            // Example: 20000 frames with a chunk of 8192 give pieces starting at 0, 8192 and
            // 16384, with lengths 8192, 8192 and 3616. A block of 0 frames gives no piece at all.
            const auto length = std::min (chunk, frames - start);
            // A time belongs to the piece it falls in. The last piece also takes any time at or
            // after its own start, so no event past the block's end is lost.
            const auto inPiece = [&] (uint32_t time)
            { return time >= start && (time < start + length || start + length >= frames); };

            for (const auto& value : values)
            {
                if (inPiece (value.time))
                {
                    auto* parameter = reference.parameters.getParameter (value.id);
                    // Plain values are converted to the 0..1 range the framework parameter stores.
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value.plain));
                }
            }

            juce::MidiBuffer midi;

            // Note times are made relative to the start of the piece.
            for (const auto& [time, message] : notes)
                if (inPiece (time))
                    midi.addEvent (message, (int) (time - start));

            // The piece refers to expected's channels at offset start, so processBlock writes its
            // output into expected in place.
            juce::AudioBuffer<float> piece (expected.getArrayOfWritePointers(), (int) row.channels, (int) start,
                                            (int) length);
            reference.processBlock (piece, midi);
        }

        // worst keeps the largest absolute difference seen over all blocks and channels.
        for (uint32_t c = 0; c < row.channels; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                worst = std::max (worst, (double) std::abs (audio.out (c)[i] - expected.getReadPointer ((int) c)[i]));

        position += frames;
    }

    // A tolerance of 1e-6 allows only rounding-level differences between the two paths.
    EXPECT_LE (worst, 1.0e-6);
    instance.stop();
}

// The rows cover plain 512-frame blocks, varying sizes in place (including blocks of 1 and 0
// frames), single-sample blocks, mono, and blocks longer than the prepared size.
INSTANTIATE_TEST_SUITE_P (
    Layouts, ClapProcessingMatchesProcessor,
    ::testing::Values (
        ProcessingCase { "Stereo44k1Blocks512", 44100.0, 512, { 512, 512, 512, 512, 512, 512 }, 2, false },
        ProcessingCase { "Stereo48kInPlaceVaryingBlocks", 48000.0, 512, { 512, 1, 37, 300, 512, 0, 129 }, 2, true },
        ProcessingCase { "Stereo96kSingleSamples", 96000.0, 1, std::vector<uint32_t> (96, 1), 2, false },
        ProcessingCase { "Mono48kBlocks64", 48000.0, 64, { 64, 64, 64, 64, 17, 64 }, 1, false },
        ProcessingCase { "Stereo44k1LongBlocksAreSplit", 44100.0, 20000, { 20000, 9000, 20000, 100 }, 2, true }),
    caseName);

TEST (ClapProcessing, ChannelsTheHostLeavesOutAreSilenceNotGarbage)
{
    Entry entry;
    Host host;
    Instance instance (entry, host);
    ASSERT_TRUE (instance.init());
    ASSERT_TRUE (instance.start (48000.0, 128));

    // A host that hands over no input buffer at all: the output is silence.
    Audio audio (2, 128, false);
    InputEvents events;
    OutputEvents outEvents;
    auto data = audio.processData (128, events, outEvents);
    // With no input port at all, the plug-in has to treat the input as silence.
    data.audio_inputs = nullptr;
    data.audio_inputs_count = 0;
    // out returns a const pointer, so the test casts it to fill the output with 123, a value the
    // plug-in must overwrite.
    auto* out = const_cast<float*> (audio.out (0));
    std::fill (out, out + 128, 123.0f);
    ASSERT_EQ (instance.plugin->process (instance.plugin, &data), CLAP_PROCESS_CONTINUE);

    for (uint32_t i = 0; i < 128; ++i)
        ASSERT_EQ (audio.out (0)[i], 0.0f) << i;
}

TEST (ClapProcessing, EventsOfOtherSpacesPortsAndSizesAreIgnored)
{
    Entry entry;
    Host host;
    Instance instance (entry, host);
    ASSERT_TRUE (instance.init());
    ASSERT_TRUE (instance.start (48000.0, 64));
    const auto mixId = instance.paramId ("Mix");
    auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    Audio audio (2, 64, false);
    InputEvents events;
    // Every event below is either malformed or not addressed to the plug-in, and none of them may
    // change mix.
    auto foreign = paramValueEvent (0, mixId, 0.25);
    // The space id is not the core event space.
    foreign.header.space_id = 77;
    events.add (foreign);
    auto truncated = paramValueEvent (0, mixId, 0.25);
    // The header size is too small for a parameter value event.
    truncated.header.size = sizeof (clap_event_header_t);
    events.add (truncated);
    events.add (paramValueEvent (0, 0xdeadbeef, 0.25));
    // The value is NaN.
    events.add (paramValueEvent (0, mixId, std::nan ("")));
    // Key 300 lies outside the MIDI key range 0..127.
    events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 300, 1.0));
    events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 1.0, 0, 3));
    // 0x40 lacks the status bit, and 0xf0 is a system message, not a channel message.
    events.add (midiEvent (0, 0x40, 1, 2));
    events.add (midiEvent (0, 0xf0, 1, 2));
    OutputEvents outEvents;
    auto data = audio.processData (64, events, outEvents);
    ASSERT_EQ (instance.plugin->process (instance.plugin, &data), CLAP_PROCESS_CONTINUE);

    double mix = 0.0;
    ASSERT_TRUE (params->get_value (instance.plugin, mixId, &mix));
    // 1.0 is the value the test expects mix to read when none of the events took effect.
    EXPECT_DOUBLE_EQ (mix, 1.0);
}
