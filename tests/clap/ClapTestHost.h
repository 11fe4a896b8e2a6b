/*
 * Provides a minimal CLAP host for tests. The library is opened once, an Entry initialises it per
 * test, and an Instance creates the plug-in from the factory's first descriptor and passes it the
 * Host's callback table. Events, audio buffers and state streams are each wrapped in a small class
 * that hands the plug-in a C struct whose ctx or host_data points back at the object, so none of
 * these objects may be copied or moved while the plug-in holds that struct. A test builds Entry,
 * Host and Instance, calls init, may then load state or pick a port configuration, and finally
 * calls start, process and stop. Host records each request so tests can count them.
 */
#pragma once

// A small CLAP host for the tests: loads the built plug-in with dlopen, offers the host
// extensions a real host would (params, state, gui, timer and fd support, thread check),
// and keeps what the plug-in asked of it.

#include "clap/abi/clap_abi.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ClapTest
{
/** The loaded library; loaded once per process and kept, as hosts keep scanned plug-ins. */
class Library
{
public:
    // A function-local static opens the library on first use and never closes it, so its symbols
    // stay valid for every test in the process.
    static Library& get()
    {
        static Library library (KELVARIS_CLAP_PATH);
        return library;
    }

    explicit Library (const char* path)
    {
        // RTLD_NOW resolves all symbols at once, so a missing one fails here rather than mid-test;
        // RTLD_LOCAL keeps the symbols out of the global namespace.
        handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);

        // entry stays null when either the library or its clap_entry symbol is missing, and
        // isLoaded reports that.
        if (handle != nullptr)
            entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    }

    bool isLoaded() const { return entry != nullptr; }
    const clap_plugin_entry_t* entry = nullptr;
    void* handle = nullptr;
};

/** Every event kind the tests send or receive, in one storage cell. */
union AnyEvent
{
    // The union is sized to its largest member, so any of these events fits in one cell;
    // OutputEvents refuses anything larger.
    clap_event_header_t header;
    clap_event_note_t note;
    clap_event_midi_t midi;
    clap_event_param_value_t value;
    clap_event_param_mod_t mod;
    clap_event_param_gesture_t gesture;
    clap_event_transport_t transport;
};

// Builds a core-space note event with flags 0; a note_id of -1 leaves the note unidentified.
inline AnyEvent noteEvent (uint16_t type, uint32_t time, int16_t key, double velocity, int16_t channel = 0,
                           int16_t port = 0)
{
    AnyEvent e {};
    e.note.header = { sizeof (clap_event_note_t), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    e.note.note_id = -1;
    e.note.port_index = port;
    e.note.channel = channel;
    e.note.key = key;
    e.note.velocity = velocity;
    return e;
}

inline AnyEvent midiEvent (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port = 0)
{
    AnyEvent e {};
    e.midi.header = { sizeof (clap_event_midi_t), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    e.midi.port_index = port;
    e.midi.data[0] = status;
    e.midi.data[1] = data1;
    e.midi.data[2] = data2;
    return e;
}

// Using -1 for note_id, port, channel and key addresses the parameter as a whole rather than one
// note; no cookie is passed.
inline AnyEvent paramValueEvent (uint32_t time, clap_id id, double value)
{
    AnyEvent e {};
    e.value.header = { sizeof (clap_event_param_value_t), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.value.param_id = id;
    e.value.cookie = nullptr;
    e.value.note_id = -1;
    e.value.port_index = -1;
    e.value.channel = -1;
    e.value.key = -1;
    e.value.value = value;
    return e;
}

/** An input event list in time order, as the host hands it to process and flush. */
class InputEvents
{
public:
    // ctx is this object, which the static callbacks cast back to; the list is valid only while
    // the object stays at its address.
    InputEvents()
    {
        list.ctx = this;
        list.size = [] (const clap_input_events_t* l) -> uint32_t
        { return (uint32_t) static_cast<InputEvents*> (l->ctx)->events.size(); };
        // An index out of range yields null instead of reading past the vector.
        list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
        {
            const auto& stored = static_cast<InputEvents*> (l->ctx)->events;
            return index < stored.size() ? &stored[index].header : nullptr;
        };
    }

    // Events must be added in time order, because nothing sorts them.
    void add (const AnyEvent& e) { events.push_back (e); }
    void clear() { events.clear(); }
    const clap_input_events_t* get() const { return &list; }

private:
    std::vector<AnyEvent> events;
    clap_input_events_t list {};
};

/** An output event list that keeps what the plug-in pushes; it can be made to refuse. */
class OutputEvents
{
public:
    OutputEvents()
    {
        list.ctx = this;
        list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* e)
        {
            auto& self = *static_cast<OutputEvents*> (l->ctx);

            // A null, oversized or refused event returns false, which the plug-in sees as a
            // refusal.
            if (e == nullptr || e->size > sizeof (AnyEvent) || self.refuseAfter == 0)
                return false;

            // A positive count is spent one per accepted event: with refuseAfter 2, two events are
            // taken and the third is refused. A count of -1 never counts down.
            if (self.refuseAfter > 0)
                --self.refuseAfter;

            AnyEvent copy {};
            // Only header size bytes are copied, and the rest of the cell stays zero.
            std::memcpy (&copy, e, e->size);
            self.events.push_back (copy);
            return true;
        };
    }

    const clap_output_events_t* get() const { return &list; }
    // push_back here can allocate, so tests that count allocations reserve room first.
    std::vector<AnyEvent> events;
    int refuseAfter = -1; // -1: take everything

private:
    clap_output_events_t list {};
};

/** The host: answers the plug-in's extension queries and records its requests. */
class Host
{
public:
    Host()
    {
        host.clap_version = { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION };
        // The callbacks find this object through host_data, so the Host must outlive the instance
        // and must not move.
        host.host_data = this;
        host.name = "Kelvaris test host";
        host.vendor = "Kelvaris-Music";
        host.url = "";
        host.version = "1.0";
        host.get_extension = [] (const clap_host_t* h, const char* id) -> const void*
        { return self (h).extension (id); };
        // These requests are only counted; the test decides when to act on them, for instance by
        // calling on_main_thread itself.
        host.request_restart = [] (const clap_host_t* h) { ++self (h).restartRequests; };
        host.request_process = [] (const clap_host_t* h) { ++self (h).processRequests; };
        host.request_callback = [] (const clap_host_t* h) { ++self (h).callbackRequests; };

        params.rescan = [] (const clap_host_t* h, clap_param_rescan_flags) { ++self (h).rescans; };
        // clear is accepted and ignored.
        params.clear = [] (const clap_host_t*, clap_id, clap_param_clear_flags) {};
        params.request_flush = [] (const clap_host_t* h) { ++self (h).flushRequests; };

        state.mark_dirty = [] (const clap_host_t* h) { ++self (h).dirtyMarks; };

        gui.resize_hints_changed = [] (const clap_host_t*) {};
        // Every resize request is granted and recorded as a width and height pair.
        gui.request_resize = [] (const clap_host_t* h, uint32_t w, uint32_t hgt)
        {
            self (h).resizeRequests.push_back ({ w, hgt });
            return true;
        };
        gui.request_show = [] (const clap_host_t*) { return true; };
        gui.request_hide = [] (const clap_host_t*) { return true; };
        gui.closed = [] (const clap_host_t*, bool) {};

        timers.register_timer = [] (const clap_host_t* h, uint32_t period, clap_id* id)
        {
            auto& s = self (h);

            // A null out-pointer is refused. Otherwise ids count up from nextTimerId, and each
            // timer's period is stored under its id.
            if (id == nullptr)
                return false;

            *id = s.nextTimerId++;
            s.timerPeriods[*id] = period;
            return true;
        };
        // Returns true only when the id was registered.
        timers.unregister_timer = [] (const clap_host_t* h, clap_id id)
        { return self (h).timerPeriods.erase (id) == 1; };

        fds.register_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
        {
            auto& s = self (h);

            // A descriptor that is already registered is refused, and modify_fd needs one that is
            // registered.
            if (s.fdFlags.count (fd) != 0)
                return false;

            s.fdFlags[fd] = flags;
            return true;
        };
        fds.modify_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
        {
            auto& s = self (h);

            if (s.fdFlags.count (fd) == 0)
                return false;

            s.fdFlags[fd] = flags;
            return true;
        };
        fds.unregister_fd = [] (const clap_host_t* h, int fd) { return self (h).fdFlags.erase (fd) == 1; };

        // Tests run everything on one thread, so both thread checks answer yes.
        threads.is_main_thread = [] (const clap_host_t*) { return true; };
        threads.is_audio_thread = [] (const clap_host_t*) { return true; };
    }

    const clap_host_t* get() const { return &host; }

    // Setting either flag to false hides the timer or fd extension from the plug-in.
    bool offerTimers = true;
    bool offerFds = true;

    int restartRequests = 0, processRequests = 0, callbackRequests = 0;
    int rescans = 0, flushRequests = 0, dirtyMarks = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    // Registered timers, keyed by id, with their period in milliseconds.
    std::map<clap_id, uint32_t> timerPeriods;
    std::map<int, clap_posix_fd_flags_t> fdFlags;

private:
    static Host& self (const clap_host_t* h) { return *static_cast<Host*> (h->host_data); }

    const void* extension (const char* id) const
    {
        if (id == nullptr)
            return nullptr;

        // Ids are compared as strings; an unknown name, or an extension that has been switched
        // off, yields null.
        const std::string name (id);

        if (name == CLAP_EXT_PARAMS)
            return &params;
        if (name == CLAP_EXT_STATE)
            return &state;
        if (name == CLAP_EXT_GUI)
            return &gui;
        if (name == CLAP_EXT_TIMER_SUPPORT && offerTimers)
            return &timers;
        if (name == CLAP_EXT_POSIX_FD_SUPPORT && offerFds)
            return &fds;
        if (name == CLAP_EXT_THREAD_CHECK)
            return &threads;

        return nullptr;
    }

    clap_host_t host {};
    clap_host_params_t params {};
    clap_host_state_t state {};
    clap_host_gui_t gui {};
    clap_host_timer_support_t timers {};
    clap_host_posix_fd_support_t fds {};
    clap_host_thread_check_t threads {};
    // The next id register_timer hands out.
    clap_id nextTimerId = 7;
};

/** The entry initialised for one test and deinitialised after it. */
class Entry
{
public:
    // The entry comes from the shared library, and init receives the plug-in's own path.
    Entry() : entry (Library::get().entry)
    {
        initialised = entry != nullptr && entry->init (KELVARIS_CLAP_PATH);
    }

    ~Entry()
    {
        // deinit is called only when init succeeded.
        if (initialised)
            entry->deinit();
    }

    const clap_plugin_factory_t* factory() const
    {
        // The factory is looked up by its standard id, and this call needs a loaded entry.
        return static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    }

    const clap_plugin_entry_t* entry;
    bool initialised = false;
};

/** One plug-in instance, destroyed with the object. */
class Instance
{
public:
    Instance (const Entry& entry, const Host& host)
    {
        // Creates the plug-in described first in the factory. Without a factory, plugin stays null
        // and the other methods must not be used.
        if (auto* factory = entry.factory())
            plugin = factory->create_plugin (factory, host.get(), entry.factory()->get_plugin_descriptor (factory, 0)->id);
    }

    ~Instance()
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        // Returns null for an extension the plug-in does not offer; the cast to the caller's
        // struct type is not checked.
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    bool init() const { return plugin->init (plugin); }

    bool start (double sampleRate, uint32_t maxFrames, uint32_t minFrames = 1) const
    {
        // activate takes minFrames before maxFrames, and && keeps start_processing from running
        // after a failed activate.
        return plugin->activate (plugin, sampleRate, minFrames, maxFrames) && plugin->start_processing (plugin);
    }

    void stop() const
    {
        // Processing stops before deactivation, which is the order the CLAP lifecycle requires.
        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
    }

    /** The plug-in's parameter id for a display name, CLAP_INVALID_ID when there is none. */
    clap_id paramId (const char* name) const
    {
        auto* params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);

        // Searches the parameter list linearly by display name and returns the first match;
        // without the params extension the loop does not run.
        for (uint32_t i = 0; params != nullptr && i < params->count (plugin); ++i)
        {
            clap_param_info_t info {};

            if (params->get_info (plugin, i, &info) && std::string (info.name) == name)
                return info.id;
        }

        return CLAP_INVALID_ID;
    }

    const clap_plugin_t* plugin = nullptr;
};

/** Audio for one process call: separate input and output channels, or one shared pair. */
class Audio
{
public:
    // In place, no output storage is made and the output pointers point at the input channels, so
    // the plug-in overwrites the input.
    Audio (uint32_t channels, uint32_t frames, bool inPlace)
        : inputs (channels, std::vector<float> (frames)), outputs (inPlace ? 0 : channels, std::vector<float> (frames))
    {
        // The pointer tables are built once; the inner vectors are never resized afterwards, so
        // their data pointers stay valid for the object's lifetime.
        for (auto& c : inputs)
            inputPointers.push_back (c.data());

        for (auto& c : (inPlace ? inputs : outputs))
            outputPointers.push_back (c.data());

        input.data32 = inputPointers.data();
        input.channel_count = channels;
        output.data32 = outputPointers.data();
        output.channel_count = channels;
    }

    float* in (uint32_t channel) { return inputPointers[channel]; }
    // out is read-only; in place, it reads the same memory as in.
    const float* out (uint32_t channel) const { return outputPointers[channel]; }

    clap_process_t processData (uint32_t frames, const InputEvents& events, const OutputEvents& outEvents)
    {
        // A steady_time of -1 tells the plug-in there is no sample clock, and no transport is
        // given. The struct points into this object and the event lists, so all of them must
        // outlive the call.
        clap_process_t p {};
        p.steady_time = -1;
        p.frames_count = frames;
        p.transport = nullptr;
        p.audio_inputs = &input;
        p.audio_outputs = &output;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = events.get();
        p.out_events = outEvents.get();
        return p;
    }

private:
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputPointers, outputPointers;
    clap_audio_buffer_t input {}, output {};
};

/** A growing byte stream for the state extension; writes can be cut into small pieces. */
class MemoryStreams
{
public:
    MemoryStreams()
    {
        out.ctx = this;
        out.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<MemoryStreams*> (s->ctx);

            if (self.failWrites)
                return -1;

            // maxPiece caps each write, so the plug-in has to loop until all bytes are written.
            const auto n = std::min<uint64_t> (size, self.maxPiece);
            auto* bytes = static_cast<const unsigned char*> (buffer);
            self.data.insert (self.data.end(), bytes, bytes + n);
            return (int64_t) n;
        };

        in.ctx = this;
        in.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<MemoryStreams*> (s->ctx);

            if (self.failReads)
                return -1;

            // A read takes at most the caller's size, maxPiece or the bytes left, whichever is
            // smallest; a read of 0 bytes means the end of the stream.
            const auto n = std::min<uint64_t> ({ size, self.maxPiece, (uint64_t) (self.data.size() - self.readPosition) });

            // An empty vector's data may be null, which memcpy must never see.
            if (n > 0)
                std::memcpy (buffer, self.data.data() + self.readPosition, n);

            self.readPosition += n;
            return (int64_t) n;
        };
    }

    std::vector<unsigned char> data;
    size_t readPosition = 0;
    uint64_t maxPiece = UINT64_MAX;
    // Setting either flag makes every write or read fail with -1.
    bool failWrites = false;
    bool failReads = false;
    clap_ostream_t out {};
    clap_istream_t in {};
};
} // namespace ClapTest
