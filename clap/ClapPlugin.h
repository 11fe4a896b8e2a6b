#pragma once

#include "abi/clap_abi.h"
#include "ClapDirtyMarker.h"
#include "ClapEditorHost.h"
#include "ClapMessageLoop.h"
#include "ClapParameters.h"
#include "ClapPorts.h"

#include "processor/PluginProcessor.h"

#include <atomic>
#include <memory>

namespace KelvarisLum::Clap
{
/** One plug-in instance: the processor behind the CLAP plug-in interface.

    Every call is checked against the instance's stage (created, initialised, active,
    processing); a call that the stage does not allow is refused with the interface's own
    failure value and changes nothing.
*/
class Plugin
{
public:
    /** A new instance owned by the host until it calls destroy. */
    static const clap_plugin_t* create (const clap_host_t& host);

    /** The instance behind a host's plug-in pointer, or null for anything that is not one. */
    static Plugin* from (const clap_plugin_t* plugin);

    // The plug-in interface.
    bool init();
    void destroy();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t* process);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Extensions (all null or refused before init).
    ParameterBridge* parameterBridge() { return parameters.get(); }
    EditorHost* editorHost() { return editor.get(); }
    MessageLoop* messageLoop() { return loop.get(); }
    PortLayout& ports() { return portLayout; }
    juce::AudioProcessor* audioProcessor() const { return processor.get(); }
    bool selectPortConfig (clap_id configId);
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out);
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);
    uint32_t tailSamples() const;

    /** The largest block processed in one piece; longer host blocks are split. */
    static constexpr uint32_t maxChunkFrames = 8192;
    /** Note and MIDI events per block passed on to the processor; of the rest of a block's
        events only its last note-on is kept. */
    static constexpr int maxMidiEventsPerBlock = 1024;

private:
    enum class Stage
    {
        created,
        initialised,
        active,
        processing
    };

    explicit Plugin (const clap_host_t& host);
    ~Plugin();

    bool isInitialised() const { return stage != Stage::created; }
    bool isActive() const { return stage == Stage::active || stage == Stage::processing; }

    void readEvents (const clap_input_events_t* events, uint32_t chunkStart, uint32_t chunkEnd,
                     uint32_t& nextEvent, uint32_t eventCount);
    /** The MIDI form of a note or MIDI event, false for one the processor cannot take. */
    static bool midiMessageFor (const clap_event_header_t& event, juce::MidiMessage& message);
    void processChunk (const clap_process_t& process, uint32_t start, uint32_t frames);
    /** Whether the main thread has work from the audio thread: host values to catch up with,
        user edits to mark the project dirty for. */
    bool hasWorkForMainThread() const;
    /** Main thread: tells the host that the project changed for the edits it has heard of. */
    void markDeliveredEdits();

    static constexpr std::uint64_t magic = 0x4b4c554d434c4150ull;
    std::uint64_t check = magic;

    clap_plugin_t clapPlugin {};
    const clap_host_t& host;
    // Moved between active and processing on the audio thread, read on the main thread too.
    std::atomic<Stage> stage { Stage::created };

    std::unique_ptr<MessageLoop> loop;
    std::unique_ptr<juce::AudioProcessor> processor;
    KelvarisLumAudioProcessor* lum = nullptr;
    std::unique_ptr<ParameterBridge> parameters;
    std::unique_ptr<DirtyMarker> dirtyMarker;
    std::unique_ptr<EditorHost> editor;
    PortLayout portLayout;

    double sampleRate = 44100.0;
    uint32_t maxFramesCount = 0;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int midiEventsInBlock = 0;

    JUCE_DECLARE_NON_COPYABLE (Plugin)
};
} // namespace KelvarisLum::Clap
