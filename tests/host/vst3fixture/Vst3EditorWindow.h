#pragma once

#include "Vst3PlugIn.h"
#include "Vst3RunLoop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vst3Fixture
{
/** A plug-in's editor in a top-level X window of the host, as a Linux host embeds it: the
    host's window is the view's parent, and the view's frame hands out the host's run loop.
    Windows are placed where asked (a bare X server has no window manager).

    Needs DISPLAY; the fixture's own connection to it stays open for the whole process. */
class EditorWindow final : public Steinberg::IPlugFrame
{
public:
    /** Opens the fixture's connection to the display and gives the server the atoms a desktop
        has; false without a display. Call it before the first plug-in is made: the framework
        inside a plug-in looks the atoms up once, when it starts. */
    static bool prepareDisplay();

    /** Opens the plug-in's editor in a window at x, y of the screen. */
    EditorWindow (PlugIn& plugIn, RunLoop& runLoop, int x, int y);
    ~EditorWindow();

    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

    bool isOpen() const { return view != nullptr; }
    const std::string& getError() const { return error; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    /** Closes the editor as a host does when the user closes it: removed, then released. */
    void close();

    /** Hides or shows the host's window, the plug-in's window staying mapped inside it (as
        Ardour hides a plug-in window on close and keeps the editor). */
    void setHostWindowMapped (bool mapped);

    /** The window's pixels now, row by row, as drawn (also where other windows cover it). */
    std::vector<std::uint32_t> capture() const;

    /** A left click at x, y of the editor, delivered to the plug-in's window. */
    void click (int x, int y);

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* resized, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    /** How many pixels differ between two captures of the same window. */
    static long countChangedPixels (const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after);

private:
    RunLoop& runLoop;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    unsigned long window = 0;
    int width = 0, height = 0;
    unsigned long clickTime = 1;
    std::string error;
};
} // namespace Vst3Fixture
