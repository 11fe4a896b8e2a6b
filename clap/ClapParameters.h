#pragma once

#include "abi/clap_abi.h"
#include "ClapChangeQueue.h"

#include "processor/PluginProcessor.h"

#include <atomic>
#include <vector>

namespace KelvarisLum::Clap
{
/** Publishes the processor's parameters to the host and carries changes both ways.

    Host to plug-in: a value event (from process, or from flush) sets the parameter and the
    processor's raw value at once, without calling any listener, so the audio thread neither
    locks nor allocates. The framework's own bookkeeping (the parameter tree that the state
    is saved from, the editor's attachments) catches up on the main thread in
    syncHostChanges, where listeners may safely run.

    Plug-in to host: a listener on every parameter queues the editor's changes and gestures
    in a lock-free queue that process or flush drains into the host's output events. The
    host always sees a parameter's gestures as begin and end in pairs, each value of a gesture
    between them, also when the queue was full.
*/
class ParameterBridge : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterBridge (KelvarisLumAudioProcessor& processor);
    ~ParameterBridge() override;

    /** The host-visible id of a parameter: a hash of its string ID, so it never depends on
        the parameter's position. */
    static clap_id idForParameterId (const juce::String& parameterId);

    void setHost (const clap_host_t* host, const clap_host_params_t* hostParams);

    uint32_t count() const;
    bool getInfo (uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* buffer, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    /** Applies one host event if it is a parameter value for one of ours; true when it was. */
    bool applyHostEvent (const clap_event_header_t& event);
    void applyHostEvents (const clap_input_events_t* events);

    /** Drains the plug-in's own changes into the host's list (real-time safe). */
    void writeOwnChanges (const clap_output_events_t* events);

    bool hasChangesForMainThread() const;
    /** Main thread: lets the framework and the editor see the values the host has set. */
    void syncHostChanges();

    /** Whether a user's edit has reached the host whole (a gesture's end, or a value outside
        any gesture) since the last take; each is taken once. The host is told that the
        project changed only then, on its main thread, so that it already holds the value. */
    bool hasDeliveredEdits() const;
    bool takeDeliveredEdits();

    /** Main thread: while one exists, parameter changes are not reported back to the host
        (state restore, replaying host values). */
    class ScopedSilence
    {
    public:
        explicit ScopedSilence (ParameterBridge& b) : bridge (b) { bridge.silenced.store (true); }
        ~ScopedSilence() { bridge.silenced.store (false); }

    private:
        ParameterBridge& bridge;
    };

private:
    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* rawValue = nullptr;
        juce::String parameterId;
        clap_id id = CLAP_INVALID_ID;
        bool isBool = false;
        bool isChoice = false;
    };

    const Entry* find (clap_id id) const;
    int indexOf (clap_id id) const;
    double plainValueOf (const Entry& entry) const;
    bool isAcceptedText (const Entry& entry, const juce::String& text) const;
    void applyHostValue (int index, double plainValue);
    bool pushOwnChange (const clap_output_events_t& events, const ParameterChange& change);
    bool sendOwnChange (const clap_output_events_t& events, const ParameterChange& change);
    bool sendLostChanges (const clap_output_events_t& events, int index, bool valueLost, bool gestureLost);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    KelvarisLumAudioProcessor& processor;
    std::vector<Entry> entries;
    const clap_host_t* host = nullptr;
    const clap_host_params_t* hostParams = nullptr;

    ChangeQueue ownChanges;
    ParameterChange heldBack;
    bool hasHeldBack = false;
    // Parameters whose change did not fit in the queue: their current value is sent instead.
    std::atomic<std::uint32_t> overflowed { 0 };
    // Gestures as the editor has them (any thread), those whose begin or end did not fit in
    // the queue, and gestures as the host was told of them (the draining thread only).
    std::atomic<std::uint32_t> gesturesOpen { 0 };
    std::atomic<std::uint32_t> gesturesLost { 0 };
    std::uint32_t gesturesOpenAtHost = 0;
    // Parameters the host has set whose framework side still has to catch up.
    std::atomic<std::uint32_t> pendingSync { 0 };
    std::atomic<bool> editsDelivered { false };
    std::atomic<bool> silenced { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterBridge)
};

/** The params extension's function table. */
const clap_plugin_params_t* paramsExtension();
} // namespace KelvarisLum::Clap
