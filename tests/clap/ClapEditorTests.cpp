/*
 * Tests the plug-in's CLAP GUI extension against a test host and a host X11 window. runHostLoop
 * imitates a host's main loop in 20 ms rounds: it polls every descriptor the plug-in registered,
 * passes the readable ones to the plug-in, fires every registered timer, and drains the window's
 * events. The tests check which window APIs are accepted and that calls before create fail. They
 * also check that one instance opens, resizes and closes its editor twice while audio keeps
 * processing, and that destroying an instance with its editor open removes the child window and
 * unregisters its descriptors and timers.
 */
#include <gtest/gtest.h>

#include "ClapHostWindow.h"
#include "ClapTestHost.h"

#include <poll.h>
#include <unistd.h>

using namespace ClapTest;

namespace
{
/** Runs the plug-in's side of the host's run loop for a while, as a host would. */
void runHostLoop (const Instance& instance, const Host& host, const HostWindow& window, int milliseconds)
{
    auto* timer = instance.extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    auto* fds = instance.extension<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);

    // The time is counted in 20 ms rounds, so 500 ms runs 25 rounds.
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
    {
        std::vector<pollfd> ready;

        // Every registered descriptor is polled for reading only, whatever flags the plug-in
        // registered it with.
        for (const auto& [fd, flags] : host.fdFlags)
            ready.push_back ({ fd, POLLIN, 0 });

        // With nothing ready, poll's timeout is the 20 ms wait of each round.
        poll (ready.data(), ready.size(), 20);

        for (const auto& p : ready)
            if (p.revents != 0)
                fds->on_fd (instance.plugin, p.fd, CLAP_POSIX_FD_READ);

        // Every timer fires once per round, whatever period the plug-in asked for.
        for (const auto& [id, period] : host.timerPeriods)
            timer->on_timer (instance.plugin, id);

        window.drainEvents();
    }
}
} // namespace

TEST (ClapEditor, AnswersWhichWindowSystemsItEmbedsIn)
{
    Entry entry;
    Host host;
    Instance instance (entry, host);
    ASSERT_TRUE (instance.init());
    auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    auto* p = instance.plugin;

    EXPECT_TRUE (gui->is_api_supported (p, CLAP_WINDOW_API_X11, false));
    // Only embedded windows are supported, so floating X11 is refused.
    EXPECT_FALSE (gui->is_api_supported (p, CLAP_WINDOW_API_X11, true)) << "floating";
    EXPECT_FALSE (gui->is_api_supported (p, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui->is_api_supported (p, nullptr, false));

    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (p, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);
    // With no place to store the API, the call itself fails.
    EXPECT_FALSE (gui->get_preferred_api (p, nullptr, &floating));

    // Nothing but create works before create.
    uint32_t w = 0, h = 0;
    clap_window_t window { CLAP_WINDOW_API_X11, {} };
    window.x11 = 1;
    EXPECT_FALSE (gui->get_size (p, &w, &h));
    EXPECT_FALSE (gui->set_parent (p, &window));
    EXPECT_FALSE (gui->show (p));
    EXPECT_FALSE (gui->hide (p));
    EXPECT_FALSE (gui->set_size (p, 800, 600));
    // destroy before create returns nothing, so this only checks that it is harmless.
    gui->destroy (p);

    // create refuses floating windows and any API other than X11.
    EXPECT_FALSE (gui->create (p, CLAP_WINDOW_API_X11, true)) << "floating";
    EXPECT_FALSE (gui->create (p, "cocoa", false));
}

TEST (ClapEditor, OpensInAHostWindowResizesAndClosesTwice)
{
    HostWindow window;
    // Without an X display the test fails instead of being skipped.
    ASSERT_NE (window.display, nullptr) << "the editor tests need a display";

    Entry entry;
    Host host;
    Instance instance (entry, host);
    ASSERT_TRUE (instance.init());
    // The instance is started so process can be called later while the editor is open.
    ASSERT_TRUE (instance.start (48000.0, 256));
    auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    auto* p = instance.plugin;

    // Two rounds in one instance check that a destroyed editor can be made again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first opening" : "second opening");
        ASSERT_TRUE (gui->create (p, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (gui->create (p, CLAP_WINDOW_API_X11, false)) << "second create";

        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (p, &width, &height));
        EXPECT_GT (width, 0u);
        EXPECT_GT (height, 0u);
        // set_transient concerns floating windows, so an embedded editor refuses it.
        EXPECT_FALSE (gui->set_transient (p, nullptr));
        gui->suggest_title (p, "Track 1");
        gui->set_scale (p, 2.0);

        clap_window_t wrongApi { CLAP_WINDOW_API_WIN32, {} };
        wrongApi.x11 = window.window;
        // Three refusals follow: an X11 window ID under the wrong API, an X11 window with ID 0,
        // and no window at all.
        EXPECT_FALSE (gui->set_parent (p, &wrongApi));
        clap_window_t noWindow { CLAP_WINDOW_API_X11, {} };
        EXPECT_FALSE (gui->set_parent (p, &noWindow));
        EXPECT_FALSE (gui->set_parent (p, nullptr));

        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = window.window;
        ASSERT_TRUE (gui->set_parent (p, &parent));
        ASSERT_TRUE (gui->show (p));
        // The loop gives the editor 500 ms to map its window before the host's children are
        // counted.
        runHostLoop (instance, host, window, 500);
        EXPECT_EQ (window.childCount(), 1u) << "the editor's window sits inside the host's";

        clap_gui_resize_hints_t hints {};
        ASSERT_TRUE (gui->get_resize_hints (p, &hints));

        // A resizable editor must keep exactly the size that adjust_size returned, e.g. 840×630
        // when asked for 40 by 30 more than 800×600.
        if (gui->can_resize (p))
        {
            uint32_t w = width + 40, h = height + 30;
            ASSERT_TRUE (gui->adjust_size (p, &w, &h));
            ASSERT_TRUE (gui->set_size (p, w, h));
            uint32_t nowW = 0, nowH = 0;
            ASSERT_TRUE (gui->get_size (p, &nowW, &nowH));
            EXPECT_EQ (nowW, w);
            EXPECT_EQ (nowH, h);
        }
        else
        {
            // A fixed-size editor must say so in its hints and refuse any other size.
            EXPECT_FALSE (hints.can_resize_horizontally);
            EXPECT_FALSE (hints.can_resize_vertically);
            uint32_t w = width + 40, h = height + 30;
            EXPECT_FALSE (gui->adjust_size (p, &w, &h));
            EXPECT_FALSE (gui->set_size (p, width + 40, height + 30));
            EXPECT_TRUE (gui->set_size (p, width, height)) << "its own size is always fine";
        }

        // A zero size is refused in both cases.
        EXPECT_FALSE (gui->set_size (p, 0, 0));
        runHostLoop (instance, host, window, 100);

        // Audio keeps running while the editor is open.
        Audio audio (2, 256, true);
        InputEvents events;
        OutputEvents out;
        // The block has 256 frames, the largest block size the instance was started with.
        auto data = audio.processData (256, events, out);
        EXPECT_EQ (p->process (p, &data), CLAP_PROCESS_CONTINUE);

        ASSERT_TRUE (gui->hide (p));
        runHostLoop (instance, host, window, 100);
        gui->destroy (p);
        runHostLoop (instance, host, window, 100);
        EXPECT_EQ (window.childCount(), 0u) << "the editor's window is gone";
        // After destroy, get_size fails as it did before create.
        EXPECT_FALSE (gui->get_size (p, &width, &height));
    }

    // The count covers every X error raised during both rounds.
    EXPECT_EQ (HostWindow::errorCount(), 0) << "X requests the server refused";
}

TEST (ClapEditor, APluginDestroyedWithItsEditorOpenCleansUp)
{
    HostWindow window;
    ASSERT_NE (window.display, nullptr) << "the editor tests need a display";
    Entry entry;
    Host host;

    {
        Instance instance (entry, host);
        ASSERT_TRUE (instance.init());
        auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_TRUE (gui->create (instance.plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = window.window;
        ASSERT_TRUE (gui->set_parent (instance.plugin, &parent));
        ASSERT_TRUE (gui->show (instance.plugin));
        runHostLoop (instance, host, window, 200);
        EXPECT_EQ (window.childCount(), 1u);
    }

    // Destroying the instance alone must remove its window and unregister every descriptor and
    // timer it added to the host.
    EXPECT_EQ (window.childCount(), 0u);
    EXPECT_TRUE (host.fdFlags.empty());
    EXPECT_TRUE (host.timerPeriods.empty());
}
