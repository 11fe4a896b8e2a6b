// The stress script through our CLAP layer, linked in so that the script can edit nodes as the
// editor does. The test is the host, and it makes each call on the thread that the CLAP rules
// give it: process, reset, start and stop processing and the active flush on the audio thread; init,
// activation, state, the inactive flush, the editor and the timer and descriptor callbacks on
// the main thread (this one, the framework's message thread).

#include <gtest/gtest.h>

#include "StressScript.h"

#include "clap/ClapPlugin.h"
#include "tests/clap/ClapHostWindow.h"
#include "tests/clap/ClapTestHost.h"

#include <chrono>
#include <map>
#include <poll.h>
#include <thread>

using namespace KelvarisLumStress;
using KelvarisLum::Clap::Plugin;

namespace
{
/** A host whose callbacks may come from either thread, and that counts each one that came from a
    thread the CLAP rules do not allow. */
class StressHost
{
public:
    StressHost() : mainThread (std::this_thread::get_id())
    {
        host.clap_version = { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION };
        host.host_data = this;
        host.name = "Kelvaris stress host";
        host.vendor = "Kelvaris-Music";
        host.url = "";
        host.version = "1.0";
        host.get_extension = [] (const clap_host_t* h, const char* id) { return self (h).extension (id); };
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t* h) { self (h).callbackRequested.store (true); };

        params.rescan = [] (const clap_host_t* h, clap_param_rescan_flags) { self (h).onMainThreadOnly(); };
        params.clear = [] (const clap_host_t* h, clap_id, clap_param_clear_flags) { self (h).onMainThreadOnly(); };
        params.request_flush = [] (const clap_host_t*) {};
        state.mark_dirty = [] (const clap_host_t* h) { self (h).onMainThreadOnly(); };

        gui.resize_hints_changed = [] (const clap_host_t* h) { self (h).onMainThreadOnly(); };
        gui.request_resize = [] (const clap_host_t* h, uint32_t, uint32_t) { return self (h).onMainThreadOnly(); };
        gui.request_show = [] (const clap_host_t* h) { return self (h).onMainThreadOnly(); };
        gui.request_hide = [] (const clap_host_t* h) { return self (h).onMainThreadOnly(); };
        gui.closed = [] (const clap_host_t* h, bool) { self (h).onMainThreadOnly(); };

        timerTable.register_timer = [] (const clap_host_t* h, uint32_t period, clap_id* id)
        {
            auto& s = self (h);

            if (! s.onMainThreadOnly() || id == nullptr)
                return false;

            *id = s.nextTimerId++;
            s.registeredTimers[*id] = period;
            return true;
        };
        timerTable.unregister_timer = [] (const clap_host_t* h, clap_id id)
        { return self (h).onMainThreadOnly() && self (h).registeredTimers.erase (id) == 1; };

        fdTable.register_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
        {
            auto& s = self (h);

            if (! s.onMainThreadOnly() || s.registeredFds.count (fd) != 0)
                return false;

            s.registeredFds[fd] = flags;
            return true;
        };
        fdTable.modify_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
        {
            auto& s = self (h);

            if (! s.onMainThreadOnly() || s.registeredFds.count (fd) == 0)
                return false;

            s.registeredFds[fd] = flags;
            return true;
        };
        fdTable.unregister_fd = [] (const clap_host_t* h, int fd)
        { return self (h).onMainThreadOnly() && self (h).registeredFds.erase (fd) == 1; };

        threads.is_main_thread = [] (const clap_host_t* h) { return std::this_thread::get_id() == self (h).mainThread; };
        threads.is_audio_thread = [] (const clap_host_t* h)
        { return std::this_thread::get_id() == self (h).audioThread.load(); };
    }

    const clap_host_t* get() const { return &host; }

    /** The plug-in's side of the host's run loop: ready descriptors, due timers, callbacks. */
    void serviceMainThread (const clap_plugin_t* plugin, const ClapTest::HostWindow& window, int pollMs)
    {
        auto* timerSupport = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
        auto* fdSupport = static_cast<const clap_plugin_posix_fd_support_t*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));
        std::vector<pollfd> ready;

        for (const auto& [fd, flags] : registeredFds)
            ready.push_back ({ fd, POLLIN, 0 });

        poll (ready.data(), ready.size(), pollMs);

        for (const auto& p : ready)
            if (p.revents != 0)
                fdSupport->on_fd (plugin, p.fd, CLAP_POSIX_FD_READ);

        for (const auto& [id, period] : std::map<clap_id, uint32_t> (registeredTimers))
            timerSupport->on_timer (plugin, id);

        serviceCallbacks (plugin);
        window.drainEvents();
    }

    void serviceCallbacks (const clap_plugin_t* plugin)
    {
        if (callbackRequested.exchange (false))
            plugin->on_main_thread (plugin);
    }

    std::atomic<std::thread::id> audioThread {};
    std::atomic<int> callsOnTheWrongThread { 0 };

private:
    static StressHost& self (const clap_host_t* h) { return *static_cast<StressHost*> (h->host_data); }

    bool onMainThreadOnly()
    {
        if (std::this_thread::get_id() == mainThread)
            return true;

        callsOnTheWrongThread.fetch_add (1);
        return false;
    }

    const void* extension (const char* id) const
    {
        const std::pair<const char*, const void*> known[] = {
            { CLAP_EXT_PARAMS, &params }, { CLAP_EXT_STATE, &state },         { CLAP_EXT_GUI, &gui },
            { CLAP_EXT_TIMER_SUPPORT, &timerTable }, { CLAP_EXT_POSIX_FD_SUPPORT, &fdTable }, { CLAP_EXT_THREAD_CHECK, &threads },
        };

        for (const auto& [name, table] : known)
            if (id != nullptr && std::strcmp (id, name) == 0)
                return table;

        return nullptr;
    }

    const std::thread::id mainThread;
    std::atomic<bool> callbackRequested { false };
    std::map<clap_id, uint32_t> registeredTimers;
    std::map<int, clap_posix_fd_flags_t> registeredFds;
    clap_id nextTimerId = 1;

    clap_host_t host {};
    clap_host_params_t params {};
    clap_host_state_t state {};
    clap_host_gui_t gui {};
    clap_host_timer_support_t timerTable {};
    clap_host_posix_fd_support_t fdTable {};
    clap_host_thread_check_t threads {};
};

/** Hides a host window from a connection of its own after a while, as a user closing it would
    while the host's main thread is inside the plug-in's callbacks; the window is hidden once this
    is gone. */
class UserClosesWindow
{
public:
    UserClosesWindow (const ClapTest::HostWindow& hostWindow, std::chrono::milliseconds after)
        : user ([window = hostWindow.window, after]
                {
                    std::this_thread::sleep_for (after);

                    if (auto* display = XOpenDisplay (nullptr))
                    {
                        XUnmapWindow (display, window);
                        XSync (display, False);
                        XCloseDisplay (display);
                    }
                })
    {
    }

    ~UserClosesWindow() { user.join(); }

private:
    std::thread user;
};

/** The effect behind the CLAP layer, driven as a host drives it. */
class ClapTarget : public StressTarget
{
public:
    explicit ClapTarget (const ClapTest::HostWindow& hostWindow) : window (hostWindow)
    {
        plugin = Plugin::create (*host.get());
        initialised = plugin->init (plugin);

        if (! initialised)
            return;

        lum = dynamic_cast<Processor*> (Plugin::from (plugin)->audioProcessor());
        params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
        gui = extension<clap_plugin_gui_t> (CLAP_EXT_GUI);

        for (uint32_t i = 0; i < params->count (plugin); ++i)
        {
            clap_param_info_t info {};
            params->get_info (plugin, i, &info);
            parameterInfos.push_back (info);
        }

        activated = plugin->activate (plugin, sampleRate, 1, blockSize);
        audioThread = std::make_unique<AudioThread> ([this] { return processOneBlock(); });
    }

    ~ClapTarget() override
    {
        stopAudio();

        if (gui != nullptr)
            gui->destroy (plugin);

        if (activated)
            plugin->deactivate (plugin);

        plugin->destroy (plugin);
    }

    bool isReady() const { return initialised && lum != nullptr && activated; }

    Processor& processor() override { return *lum; }

    std::optional<bool> restore (const juce::MemoryBlock& block) override
    {
        ClapTest::MemoryStreams stream;
        const auto* bytes = static_cast<const unsigned char*> (block.getData());
        stream.data.assign (bytes, bytes + block.getSize());
        return state->load (plugin, &stream.in);
    }

    juce::MemoryBlock save() override
    {
        ClapTest::MemoryStreams stream;
        state->save (plugin, &stream.out);
        return { stream.data.data(), stream.data.size() };
    }

    /** The editor draws while the audio plays; then the user closes its window, which the host
        hides with the editor kept until the script closes it, as Ardour does. A shown editor
        draws at every tick, a quarter of a second a frame under ThreadSanitizer: left shown, the
        run would be spent drawing rather than in the steps it is for. */
    void openEditor() override
    {
        window.show();
        gui->create (plugin, CLAP_WINDOW_API_X11, false);
        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = window.window;
        gui->set_parent (plugin, &parent);
        gui->show (plugin);
        editorOpen = true;

        const UserClosesWindow user (window, std::chrono::milliseconds (500));
        runMessageLoop();
    }

    void closeEditor() override
    {
        gui->hide (plugin);
        gui->destroy (plugin);
        editorOpen = false;
    }

    bool isEditorOpen() const override { return editorOpen; }

    void runMessageLoop() override
    {
        host.serviceMainThread (plugin, window, 15);
    }

    void holdHostChanges (bool hold) override
    {
        hostChangesHeld.store (hold);

        // A block that began before the hold may still carry changes: let it finish.
        if (hold)
            waitForAudio (2);
    }

    /** The host stops playback, sets a value while the plug-in is inactive, and starts again. */
    void hostStep (juce::Random& scriptRandom) override
    {
        pauseProcessing();
        plugin->deactivate (plugin);

        ClapTest::InputEvents change;
        const auto& info = parameterInfos[(size_t) scriptRandom.nextInt ((int) parameterInfos.size())];
        change.add (ClapTest::paramValueEvent (0, info.id,
                                               info.min_value + (info.max_value - info.min_value) * scriptRandom.nextDouble()));
        ClapTest::OutputEvents ignored;
        params->flush (plugin, change.get(), ignored.get());

        activated = plugin->activate (plugin, sampleRate, 1, blockSize);
        resumeProcessing();
    }

    void waitForAudio (int blocks) override
    {
        audioThread->waitFor (blocks);
        host.serviceCallbacks (plugin);
    }

    int callsOnTheWrongThread() const { return host.callsOnTheWrongThread.load(); }
    int nonFiniteBlocks() const override { return audioThread->nonFiniteBlocks.load(); }

    /** The host stops playback for good; the plug-in stays active. */
    void stopAudio() override
    {
        if (audioThread == nullptr || audioStopped)
            return;

        pauseProcessing();
        audioThread->stop();
        audioStopped = true;
    }

private:
    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    /** Returns once the audio thread has stopped processing; it stays idle until resumed. */
    void pauseProcessing()
    {
        hostState.store (pauseRequested);

        while (hostState.load() != paused)
            std::this_thread::yield();
    }

    void resumeProcessing() { hostState.store (playing); }

    // The audio thread's side.
    bool processOneBlock()
    {
        host.audioThread.store (std::this_thread::get_id());

        if (auto current = hostState.load(); current != playing)
        {
            if (processing)
            {
                plugin->stop_processing (plugin);
                processing = false;

                // Active but not processing: the host flushes on the audio thread.
                ClapTest::InputEvents none;
                ClapTest::OutputEvents flushed;
                params->flush (plugin, none.get(), flushed.get());
            }

            // Only a pending request is acknowledged, never one the main thread took back.
            hostState.compare_exchange_strong (current, paused);
            std::this_thread::yield();
            return true;
        }

        if (! processing)
            processing = plugin->start_processing (plugin);

        events.clear();
        out.events.clear();

        if (! hostChangesHeld.load() && random.nextInt (3) == 0)
        {
            const auto& info = parameterInfos[(size_t) random.nextInt ((int) parameterInfos.size())];
            const auto plain = info.min_value + (info.max_value - info.min_value) * random.nextDouble();
            events.add (ClapTest::paramValueEvent ((uint32_t) random.nextInt (blockSize), info.id, plain));
        }

        if (random.nextInt (40) == 0)
            events.add (ClapTest::noteEvent (CLAP_EVENT_NOTE_ON, 0, (int16_t) (36 + random.nextInt (48)), 0.8));

        // Now and then the host jumps in its timeline and resets the plug-in before the block.
        if (random.nextInt (50) == 0)
            plugin->reset (plugin);

        for (uint32_t c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                audio.in (c)[i] = signal.next ((int) c);

        auto data = audio.processData (blockSize, events, out);

        if (plugin->process (plugin, &data) != CLAP_PROCESS_CONTINUE)
            return false;

        return isFinite (audio.out (0), blockSize) && isFinite (audio.out (1), blockSize);
    }

    const ClapTest::HostWindow& window;
    StressHost host;
    const clap_plugin_t* plugin = nullptr;
    Processor* lum = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    std::vector<clap_param_info_t> parameterInfos;
    bool initialised = false, activated = false, editorOpen = false, audioStopped = false;

    // The host's transport, as the two threads hand it over.
    static constexpr int playing = 0, pauseRequested = 1, paused = 2;
    std::atomic<int> hostState { playing };
    std::atomic<bool> hostChangesHeld { false };

    // Audio thread only.
    bool processing = false;
    ClapTest::Audio audio { 2, blockSize, false };
    ClapTest::InputEvents events;
    ClapTest::OutputEvents out;
    TestSignal signal;
    juce::Random random { 11 };

    std::unique_ptr<AudioThread> audioThread;
};
} // namespace

TEST (ClapStress, AudioKeepsPlayingWhileTheMainThreadRestoresEditsAndOpensTheEditor)
{
    ClapTest::HostWindow window;
    ASSERT_NE (window.display, nullptr) << "the stress tests need a display for the editor";
    ClapTarget target (window);
    ASSERT_TRUE (target.isReady());

    const auto counts = runAndJudge (target);
    EXPECT_EQ (target.callsOnTheWrongThread(), 0) << "host calls from a thread the CLAP rules do not allow";
    EXPECT_GT (counts.hostSteps, 10);
}
