/*
 * Adapts the processor to the CLAP plug-in interface. Static trampolines recover the Plugin behind
 * the host's clap_plugin_t and forward each call. The instance moves through its stages: init
 * builds the message loop, processor, parameter bridge, dirty marker and editor; activate fixes
 * the bus layout and prepares the processor; start and stop processing follow. process splits each
 * host block into chunks of at most maxChunkFrames and feeds each chunk its note, MIDI and
 * parameter events. Afterwards it drains the plug-in's own parameter changes and asks for a
 * main-thread callback, where host values are synced and delivered edits mark the project dirty.
 */
#include "ClapPlugin.h"

#include "ClapDescriptor.h"
#include "ClapState.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace KelvarisLum::Clap
{
namespace
{
// Room for maxMidiEventsPerBlock three-byte events and a late note-on, with the buffer's own
// framing.
constexpr size_t midiBufferBytes = ((size_t) Plugin::maxMidiEventsPerBlock + 1) * 16;

// Yields null when the host has no get_extension, so setHost and DirtyMarker receive null for a
// missing extension; the cast trusts that the id names an Extension table.
template <typename Extension>
const Extension* hostExtension (const clap_host_t& host, const char* id)
{
    if (host.get_extension == nullptr)
        return nullptr;

    return static_cast<const Extension*> (host.get_extension (&host, id));
}

// Each trampoline goes through Plugin::from, so a pointer that is not an instance gets the
// interface's failure value (false, an error status, null or 0) and nothing is called.
bool pluginInit (const clap_plugin_t* plugin)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr && instance->init();
}

void pluginDestroy (const clap_plugin_t* plugin)
{
    if (auto* instance = Plugin::from (plugin))
        instance->destroy();
}

bool pluginActivate (const clap_plugin_t* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr && instance->activate (sampleRate, minFrames, maxFrames);
}

void pluginDeactivate (const clap_plugin_t* plugin)
{
    if (auto* instance = Plugin::from (plugin))
        instance->deactivate();
}

bool pluginStartProcessing (const clap_plugin_t* plugin)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr && instance->startProcessing();
}

void pluginStopProcessing (const clap_plugin_t* plugin)
{
    if (auto* instance = Plugin::from (plugin))
        instance->stopProcessing();
}

void pluginReset (const clap_plugin_t* plugin)
{
    if (auto* instance = Plugin::from (plugin))
        instance->reset();
}

clap_process_status pluginProcess (const clap_plugin_t* plugin, const clap_process_t* process)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr ? instance->process (process) : CLAP_PROCESS_ERROR;
}

const void* pluginGetExtension (const clap_plugin_t* plugin, const char* id)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr ? instance->getExtension (id) : nullptr;
}

void pluginOnMainThread (const clap_plugin_t* plugin)
{
    if (auto* instance = Plugin::from (plugin))
        instance->onMainThread();
}

uint32_t latencyGet (const clap_plugin_t*)
{
    return 0;
}

// Before init there is no processor, so tailSamples reports 0.
uint32_t tailGet (const clap_plugin_t* plugin)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr ? instance->tailSamples() : 0;
}

const clap_plugin_latency_t latencyTable { latencyGet };
const clap_plugin_tail_t tailTable { tailGet };

// memmove tolerates overlapping ranges; a null source writes silence instead of copying.
void copyChannel (float* destination, const float* source, uint32_t frames)
{
    if (source != nullptr)
        std::memmove (destination, source, frames * sizeof (float));
    else
        std::memset (destination, 0, frames * sizeof (float));
}
} // namespace

//==============================================================================
Plugin::Plugin (const clap_host_t& h) : host (h)
{
    // plugin_data points back at this instance, which is what from() uses to find it again.
    clapPlugin.desc = &descriptor();
    clapPlugin.plugin_data = this;
    clapPlugin.init = pluginInit;
    clapPlugin.destroy = pluginDestroy;
    clapPlugin.activate = pluginActivate;
    clapPlugin.deactivate = pluginDeactivate;
    clapPlugin.start_processing = pluginStartProcessing;
    clapPlugin.stop_processing = pluginStopProcessing;
    clapPlugin.reset = pluginReset;
    clapPlugin.process = pluginProcess;
    clapPlugin.get_extension = pluginGetExtension;
    clapPlugin.on_main_thread = pluginOnMainThread;
}

// Removing dirtyMarker as a listener before resetting it keeps the processor from calling a
// destroyed listener.
Plugin::~Plugin()
{
    // The editor goes before the processor, and the framework stays up until both are gone.
    editor.reset();

    if (processor != nullptr && dirtyMarker != nullptr)
        processor->removeListener (dirtyMarker.get());

    dirtyMarker.reset();
    parameters.reset();
    processor.reset();
    loop.reset();
    // With check cleared, from() no longer takes this object for an instance.
    check = 0;
}

// The host owns the instance through the returned pointer until it calls destroy, which deletes
// it.
const clap_plugin_t* Plugin::create (const clap_host_t& host)
{
    auto* instance = new Plugin (host);
    return &instance->clapPlugin;
}

// Both the magic value and the address of clapPlugin must match, so a plugin_data pointing at some
// other object is rejected.
Plugin* Plugin::from (const clap_plugin_t* plugin)
{
    if (plugin == nullptr || plugin->plugin_data == nullptr)
        return nullptr;

    auto* instance = static_cast<Plugin*> (plugin->plugin_data);

    if (instance->check != magic || &instance->clapPlugin != plugin)
        return nullptr;

    return instance;
}

//==============================================================================
bool Plugin::init()
{
    // A second init is refused rather than rebuilding the objects.
    if (isInitialised())
        return false;

    loop = std::make_unique<MessageLoop> (host);

    // Sets the wrapper type that the processor created next is tagged with.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.reset (createPluginFilter());
    lum = dynamic_cast<KelvarisLumAudioProcessor*> (processor.get());

    // When the factory returns another processor type, init undoes what it built and the instance
    // stays in the created stage.
    if (lum == nullptr)
    {
        processor.reset();
        loop.reset();
        return false;
    }

    // The bridge needs the concrete processor, so it can only be built after the cast above
    // succeeds.
    parameters = std::make_unique<ParameterBridge> (*lum);
    parameters->setHost (&host, hostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS));
    dirtyMarker = std::make_unique<DirtyMarker> (host, hostExtension<clap_host_state_t> (host, CLAP_EXT_STATE));
    processor->addListener (dirtyMarker.get());
    editor = std::make_unique<EditorHost> (*processor, host);
    stage = Stage::initialised;
    return true;
}

// Steps down through processing and activation first; delete this comes last, and no member may be
// touched after it.
void Plugin::destroy()
{
    if (stage == Stage::processing)
        stopProcessing();

    if (isActive())
        deactivate();

    delete this;
}

bool Plugin::activate (double rate, uint32_t minFrames, uint32_t maxFrames)
{
    // A NaN, infinite or non-positive rate is refused, as are empty or inverted frame ranges;
    // maxFrames must fit in int32 because the buffer sizes below are ints.
    if (stage != Stage::initialised || ! std::isfinite (rate) || rate <= 0.0 || maxFrames == 0
        || minFrames > maxFrames || maxFrames > (uint32_t) std::numeric_limits<int32_t>::max())
        return false;

    const auto channels = portLayout.channels();
    // A layout reporting one channel becomes mono; any other count becomes stereo.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! processor->setBusesLayout (layout))
        return false;

    // The processor is prepared for one chunk, not the whole block: maxFrames 16384 prepares it
    // for 8192, and process then splits such a block in two.
    const auto chunkFrames = (int) std::min (maxFrames, maxChunkFrames);
    sampleRate = rate;
    maxFramesCount = maxFrames;

    processor->setRateAndBufferSizeDetails (rate, chunkFrames);
    processor->prepareToPlay (rate, chunkFrames);

    // Allocates here, off the audio thread; processChunk later only shrinks the buffer without
    // reallocating.
    audio.setSize (channels, chunkFrames, false, true, false);
    midi.clear();
    // Reserves room for a full block of events, so adding them on the audio thread does not grow
    // the buffer.
    midi.ensureSize (midiBufferBytes);

    stage = Stage::active;
    return true;
}

// Only the stage changes; stopping processing is left to stopProcessing.
void Plugin::deactivate()
{
    // The processor keeps its resources: the next activation prepares it again.
    if (stage == Stage::active)
        stage = Stage::initialised;
}

bool Plugin::startProcessing()
{
    if (stage != Stage::active)
        return false;

    stage = Stage::processing;
    return true;
}

void Plugin::stopProcessing()
{
    if (stage == Stage::processing)
        stage = Stage::active;
}

void Plugin::reset()
{
    if (! isActive())
        return;

    // The framework's reset does nothing for this processor; after a transport jump the
    // filters must not ring on with what played before, so the next block clears them.
    processor->reset();
    lum->requestFilterReset();
}

bool Plugin::selectPortConfig (clap_id configId)
{
    // The layout is fixed while the plug-in is active.
    if (stage != Stage::initialised)
        return false;

    return portLayout.select (configId);
}

// The tail is rounded to whole samples at the last activated rate: 0.5 s at 48000 Hz gives 24000.
// Before any activation the default of 44100 Hz is used.
uint32_t Plugin::tailSamples() const
{
    if (processor == nullptr)
        return 0;

    return (uint32_t) std::llround (processor->getTailLengthSeconds() * sampleRate);
}

//==============================================================================
bool Plugin::midiMessageFor (const clap_event_header_t& event, juce::MidiMessage& message)
{
    if (event.type == CLAP_EVENT_MIDI)
    {
        if (event.size < sizeof (clap_event_midi_t))
            return false;

        const auto& midiEvent = reinterpret_cast<const clap_event_midi_t&> (event);

        // Rejects ports other than 0, data bytes without a status byte (high bit clear) and system
        // messages from 0xf0 up.
        if (midiEvent.port_index != 0 || (midiEvent.data[0] & 0x80) == 0 || midiEvent.data[0] >= 0xf0)
            return false;

        // Channel messages only: two data bytes, except program change and channel pressure.
        const auto status = midiEvent.data[0] & 0xf0;
        // For example, 0xc3 masks to 0xc0, a program change, so only two bytes are taken.
        const auto length = (status == 0xc0 || status == 0xd0) ? 2 : 3;
        message = juce::MidiMessage (midiEvent.data, length);
        return true;
    }

    if (event.size < sizeof (clap_event_note_t))
        return false;

    const auto& note = reinterpret_cast<const clap_event_note_t&> (event);

    // A key of -1 (any key) is refused, while a port of -1 passes; a channel of -1 becomes MIDI
    // channel 1 below.
    if (note.key < 0 || note.key > 127 || note.port_index > 0 || note.channel > 15)
        return false;

    const auto channel = note.channel < 0 ? 1 : note.channel + 1;
    // A non-finite velocity counts as 0, and any other is clamped to the range 0 to 1.
    const auto velocity = juce::jlimit (0.0, 1.0, std::isfinite (note.velocity) ? note.velocity : 0.0);

    if (event.type == CLAP_EVENT_NOTE_ON)
    {
        // A note-on stays a note-on even at velocity 0, which MIDI would read as a note-off.
        const auto midiVelocity = (juce::uint8) juce::jlimit (1, 127, (int) std::lround (velocity * 127.0));
        message = juce::MidiMessage::noteOn (channel, note.key, midiVelocity);
    }
    else
    {
        message = juce::MidiMessage::noteOff (channel, note.key, (float) velocity);
    }

    return true;
}

// nextEvent carries over between chunks. Reading stops at the first event at or past chunkEnd,
// which is left for the next chunk, so events must arrive in time order.
void Plugin::readEvents (const clap_input_events_t* events, uint32_t chunkStart, uint32_t chunkEnd,
                         uint32_t& nextEvent, uint32_t eventCount)
{
    // MIDI follow plays the block's last note-on: past the cap that one is still kept.
    juce::MidiMessage lateNoteOn;
    int lateNoteOnOffset = -1;

    for (; nextEvent < eventCount; ++nextEvent)
    {
        const auto* event = events->get (events, nextEvent);

        if (event == nullptr)
            continue;

        // Because of this break, a later event that is out of order waits for the chunk in which
        // its time falls.
        if (event->time >= chunkEnd)
            break;

        if (event->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        // An event stamped before the chunk's start is placed at offset 0 rather than dropped.
        const auto offset = (int) (event->time > chunkStart ? event->time - chunkStart : 0);

        switch (event->type)
        {
            case CLAP_EVENT_NOTE_ON:
            case CLAP_EVENT_NOTE_OFF:
            case CLAP_EVENT_MIDI:
            {
                juce::MidiMessage message;

                if (! midiMessageFor (*event, message))
                    break;

                // The count is reset per chunk in process, so the cap applies to each chunk's MIDI
                // buffer.
                if (midiEventsInBlock < maxMidiEventsPerBlock)
                {
                    midi.addEvent (message, offset);
                    ++midiEventsInBlock;
                }
                else if (message.isNoteOn())
                {
                    lateNoteOn = message;
                    lateNoteOnOffset = offset;
                }

                break;
            }

            case CLAP_EVENT_PARAM_VALUE:
                // A value takes effect for the whole chunk it arrives in, since it is applied
                // before that chunk is processed.
                parameters->applyHostEvent (*event);
                break;

            default:
                break;
        }
    }

    // No earlier than any event kept, so it stays the last note-on the processor sees.
    if (lateNoteOnOffset >= 0)
        midi.addEvent (lateNoteOn, lateNoteOnOffset);
}

void Plugin::processChunk (const clap_process_t& process, uint32_t start, uint32_t frames)
{
    const auto channels = audio.getNumChannels();
    // Shrinks within the size allocated in activate, so nothing is allocated on the audio thread.
    audio.setSize (channels, (int) frames, false, false, true);

    const auto* input = process.audio_inputs_count > 0 ? process.audio_inputs : nullptr;

    for (int c = 0; c < channels; ++c)
    {
        const float* source = nullptr;

        // A missing input bus, buffer or channel gives that channel silence instead of failing the
        // block.
        if (input != nullptr && input->data32 != nullptr && (uint32_t) c < input->channel_count
            && input->data32[c] != nullptr)
            source = input->data32[c] + start;

        copyChannel (audio.getWritePointer (c), source, frames);
    }

    processor->processBlock (audio, midi);

    auto& output = process.audio_outputs[0];

    // Output channels beyond those the processor has are filled with silence; a null channel
    // pointer is skipped.
    for (uint32_t c = 0; c < output.channel_count; ++c)
    {
        if (output.data32[c] == nullptr)
            continue;

        const auto* result = (int) c < channels ? audio.getReadPointer ((int) c) : nullptr;
        copyChannel (output.data32[c] + start, result, frames);
    }
}

clap_process_status Plugin::process (const clap_process_t* process)
{
    // Blocks longer than the size given to activate are refused, since the chunk buffers were
    // sized from it.
    if (stage != Stage::processing || process == nullptr || process->frames_count > maxFramesCount)
        return CLAP_PROCESS_ERROR;

    if (process->audio_outputs_count < 1 || process->audio_outputs == nullptr
        || process->audio_outputs[0].data32 == nullptr)
        return CLAP_PROCESS_ERROR;

    const auto* events = process->in_events;
    const auto eventsUsable = events != nullptr && events->size != nullptr && events->get != nullptr;
    const auto eventCount = eventsUsable ? events->size (events) : 0u;
    uint32_t nextEvent = 0;

    const auto frames = process->frames_count;
    uint32_t start = 0;

    // The loop runs at least once, so a block of zero frames still applies its events but
    // processes no audio. A block of 20000 frames runs as 8192, 8192 and 3616.
    do
    {
        const auto chunk = std::min (frames - start, maxChunkFrames);
        const auto chunkEnd = start + chunk;

        midi.clear();
        midiEventsInBlock = 0;

        // The last chunk also takes events stamped at or beyond the end of the block.
        if (eventsUsable)
            readEvents (events, start, chunkEnd >= frames ? std::numeric_limits<uint32_t>::max() : chunkEnd,
                        nextEvent, eventCount);

        if (chunk > 0)
            processChunk (*process, start, chunk);

        start = chunkEnd;
    }
    while (start < frames);

    // No output channel is reported as constant.
    process->audio_outputs[0].constant_mask = 0;
    // Own changes go out once per block, after every chunk has run.
    parameters->writeOwnChanges (process->out_events);

    if (hasWorkForMainThread() && host.request_callback != nullptr)
        host.request_callback (&host);

    return CLAP_PROCESS_CONTINUE;
}

// Inactive, it is on the main thread and can sync at once; active, the sync waits for the callback
// it requests.
void Plugin::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out)
{
    // On the audio thread while active (never together with process), else on the main thread.
    if (! isInitialised())
        return;

    parameters->applyHostEvents (in);
    parameters->writeOwnChanges (out);

    if (! isActive())
    {
        parameters->syncHostChanges();
        markDeliveredEdits();
    }
    else if (hasWorkForMainThread() && host.request_callback != nullptr)
    {
        host.request_callback (&host);
    }
}

bool Plugin::hasWorkForMainThread() const
{
    return parameters->hasChangesForMainThread() || parameters->hasDeliveredEdits();
}

void Plugin::markDeliveredEdits()
{
    // Some hosts (qtractor) apply a plug-in's own parameter change without taking it for an
    // edit of the project: the mark makes sure that saving is offered, once per edit.
    if (parameters->takeDeliveredEdits())
        dirtyMarker->markDirty();
}

// Syncs host values first, so the editor and tree are current before the edits are marked and
// queued messages run.
void Plugin::onMainThread()
{
    if (! isInitialised())
        return;

    parameters->syncHostChanges();
    markDeliveredEdits();
    loop->dispatchPending();
}

//==============================================================================
bool Plugin::saveState (const clap_ostream_t& stream)
{
    // An empty state block counts as a failure.
    if (! isInitialised())
        return false;

    // Values the host has set must be in the tree that the state is written from.
    parameters->syncHostChanges();

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return block.getSize() > 0 && writeWholeBlock (stream, block);
}

bool Plugin::loadState (const clap_istream_t& stream)
{
    if (! isInitialised())
        return false;

    juce::MemoryBlock block;

    // No longer than the largest block any loader takes, so its size is an int.
    if (! readWholeStream (stream, block))
        return false;

    // Values the host set before must not override the state it now loads.
    parameters->syncHostChanges();

    // The host asked for this state and reads the values back itself: reporting them as
    // changes, or asking it to rescan them, makes hosts take the load for a user edit and
    // mark the project modified as soon as it is opened. The block is read once: the restore
    // says whether it qualified.
    const ParameterBridge::ScopedSilence silence (*parameters);
    return lum->restoreState (block.getData(), (int) block.getSize());
}

//==============================================================================
const void* Plugin::getExtension (const char* id) const
{
    // The table is rebuilt on each call and searched by name in order; an unknown id gets null.
    if (id == nullptr)
        return nullptr;

    struct Known
    {
        const char* id;
        const void* table;
    };

    const Known known[] = {
        { CLAP_EXT_AUDIO_PORTS, audioPortsExtension() },
        { CLAP_EXT_AUDIO_PORTS_CONFIG, audioPortsConfigExtension() },
        { CLAP_EXT_NOTE_PORTS, notePortsExtension() },
        { CLAP_EXT_PARAMS, paramsExtension() },
        { CLAP_EXT_STATE, stateExtension() },
        { CLAP_EXT_LATENCY, &latencyTable },
        { CLAP_EXT_TAIL, &tailTable },
        { CLAP_EXT_GUI, guiExtension() },
        { CLAP_EXT_TIMER_SUPPORT, timerSupportExtension() },
        { CLAP_EXT_POSIX_FD_SUPPORT, posixFdSupportExtension() },
    };

    for (const auto& extension : known)
        if (std::strcmp (id, extension.id) == 0)
            return extension.table;

    return nullptr;
}
} // namespace KelvarisLum::Clap
