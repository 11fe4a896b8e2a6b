/*
 * Embeds the processor's editor in an X11 window the host supplies, and exposes that as the CLAP
 * gui extension table. The free functions at the bottom map the host's plugin pointer to its
 * instance through Plugin::from, check the pointer arguments, and forward to EditorHost members.
 * The editor is owned from create until destroy, and the size, parent and visibility calls return
 * false while none exists. Sizes flow both ways: a size the host asks for passes through
 * adjustSize and setSize with resizingForHost set, while a size the editor picks itself reaches
 * the host as request_resize from the component listener.
 */
#include "ClapEditorHost.h"

#include "ClapPlugin.h"

#include <cmath>
#include <cstring>

namespace KelvarisLum::Clap
{
namespace
{
// Sizes beyond this are no real window; they would overflow the framework's int geometry.
constexpr uint32_t maxEditorDimension = 16384;
} // namespace

// The host's gui extension is looked up once; if the host has none, resizes the editor makes
// itself are never reported.
EditorHost::EditorHost (juce::AudioProcessor& p, const clap_host_t& h) : processor (p), host (h)
{
    if (host.get_extension != nullptr)
        hostGui = static_cast<const clap_host_gui_t*> (host.get_extension (&host, CLAP_EXT_GUI));
}

// destroy detaches the listener and takes the window off the desktop before the unique_ptr would
// delete the editor.
EditorHost::~EditorHost()
{
    destroy();
}

bool EditorHost::isSupported (const char* api, bool isFloating)
{
    // Only an embedded X11 window is offered. A floating window, any other API, or a null api
    // string is declined.
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating;
}

bool EditorHost::create (const char* api, bool isFloating)
{
    // A second create without a destroy in between fails rather than replacing the live editor.
    if (! isSupported (api, isFloating) || editor != nullptr || ! processor.hasEditor())
        return false;

    // The editor is owned here from now on, and destroy releases it.
    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
        return false;

    // The listener is added only once an editor exists, so componentMovedOrResized can forward the
    // resizes the editor makes itself.
    editor->addComponentListener (this);
    return true;
}

void EditorHost::destroy()
{
    if (editor == nullptr)
        return;

    // The listener is removed first, so nothing reaches componentMovedOrResized while the editor
    // is being torn down.
    editor->removeComponentListener (this);
    editor->setVisible (false);

    if (editor->isOnDesktop())
        editor->removeFromDesktop();

    // The editor tells the processor itself that it is going.
    editor.reset();
}

bool EditorHost::getSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;

    // Negative sizes are clamped to 0 before the unsigned cast; otherwise a width of -1 would
    // become 4294967295.
    width = (uint32_t) std::max (0, editor->getWidth());
    height = (uint32_t) std::max (0, editor->getHeight());
    return true;
}

bool EditorHost::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool EditorHost::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (editor == nullptr)
        return false;

    // One flag covers both axes, because the editor gives no per-axis setting.
    const auto resizable = editor->isResizable();
    hints.can_resize_horizontally = resizable;
    hints.can_resize_vertically = resizable;
    hints.preserve_aspect_ratio = false;
    hints.aspect_ratio_width = 0;
    hints.aspect_ratio_height = 0;

    if (auto* constrainer = editor->getConstrainer())
    {
        // A fixed aspect ratio of 0 means the constrainer keeps no ratio, so the hints stay free.
        const auto ratio = constrainer->getFixedAspectRatio();

        if (resizable && ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            // The ratio is sent as an integer fraction over 1000. A ratio of 1.5 gives 1500:1000,
            // and 4/3 gives 1333:1000, which is near the ratio but not exact.
            hints.aspect_ratio_width = (uint32_t) juce::roundToInt (ratio * 1000.0);
            hints.aspect_ratio_height = 1000;
        }
    }

    return true;
}

bool EditorHost::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr || ! editor->isResizable())
        return false;

    // The value is clamped before the int cast, so a host value above INT_MAX cannot turn
    // negative.
    auto w = (int) std::min (width, maxEditorDimension);
    auto h = (int) std::min (height, maxEditorDimension);

    if (auto* constrainer = editor->getConstrainer())
    {
        auto bounds = juce::Rectangle<int> (w, h);
        // The current bounds serve as the previous ones, and only the bottom and right edges are
        // flagged as stretching. The constrainer therefore fits the width and height to its limits
        // and ratio while the top-left corner stays put.
        constrainer->checkBounds (bounds, editor->getLocalBounds(), {}, false, false, true, true);
        w = bounds.getWidth();
        h = bounds.getHeight();
    }

    // A zero size is never reported, because setSize would refuse it.
    width = (uint32_t) std::max (1, w);
    height = (uint32_t) std::max (1, h);
    return true;
}

bool EditorHost::setSize (uint32_t width, uint32_t height)
{
    // Zero or oversized requests are refused before anything is compared or cast.
    if (editor == nullptr || width == 0 || height == 0 || width > maxEditorDimension || height > maxEditorDimension)
        return false;

    // A request for the current size succeeds even when the editor cannot resize, so a host that
    // confirms the existing size gets true.
    if ((int) width == editor->getWidth() && (int) height == editor->getHeight())
        return true;

    if (! editor->isResizable())
        return false;

    // While the flag is set, componentMovedOrResized does not echo the host's own size back as
    // request_resize. ScopedValueSetter restores the old value when it leaves scope.
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize ((int) width, (int) height);
    return true;
}

bool EditorHost::setParent (const clap_window_t& window)
{
    // Only an X11 parent with a non-zero window id is accepted.
    if (editor == nullptr || window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0
        || window.x11 == 0)
        return false;

    // Re-parenting first removes any earlier desktop peer, so the editor is never attached twice.
    if (editor->isOnDesktop())
        editor->removeFromDesktop();

    editor->setOpaque (true);
    // The X11 window id goes to addToDesktop as a pointer-sized native parent handle. The result
    // tells whether a peer was actually created.
    editor->addToDesktop (0, reinterpret_cast<void*> ((juce::pointer_sized_uint) window.x11));
    return editor->isOnDesktop();
}

bool EditorHost::show()
{
    if (editor == nullptr)
        return false;

    editor->setVisible (true);
    return true;
}

bool EditorHost::hide()
{
    if (editor == nullptr)
        return false;

    editor->setVisible (false);
    return true;
}

void EditorHost::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // A size the editor chose itself: the host has to make room for it.
    if (! wasResized || resizingForHost || &component != editor.get())
        return;

    // The host's answer to request_resize is not checked, and hosts without that callback simply
    // are not told.
    if (hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (&host, (uint32_t) std::max (0, component.getWidth()),
                                 (uint32_t) std::max (0, component.getHeight()));
}

//==============================================================================
namespace
{
// Returns null when the pointer maps to no instance or the instance has no editor host, which
// makes every gui call below fail.
EditorHost* editorOf (const clap_plugin_t* plugin)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr ? instance->editorHost() : nullptr;
}

bool guiIsApiSupported (const clap_plugin_t* plugin, const char* api, bool isFloating)
{
    return editorOf (plugin) != nullptr && EditorHost::isSupported (api, isFloating);
}

// Both out pointers are checked before anything is written.
bool guiGetPreferredApi (const clap_plugin_t* plugin, const char** api, bool* isFloating)
{
    if (editorOf (plugin) == nullptr || api == nullptr || isFloating == nullptr)
        return false;

    *api = CLAP_WINDOW_API_X11;
    *isFloating = false;
    return true;
}

bool guiCreate (const clap_plugin_t* plugin, const char* api, bool isFloating)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && gui->create (api, isFloating);
}

void guiDestroy (const clap_plugin_t* plugin)
{
    if (auto* gui = editorOf (plugin))
        gui->destroy();
}

bool guiSetScale (const clap_plugin_t*, double)
{
    // On X11 the framework takes the scale from the desktop itself; declining tells the host
    // that the plug-in scales on its own.
    return false;
}

// The size query fails without an editor, so the out values are left untouched.
bool guiGetSize (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && width != nullptr && height != nullptr && gui->getSize (*width, *height);
}

bool guiCanResize (const clap_plugin_t* plugin)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && gui->canResize();
}

bool guiGetResizeHints (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && hints != nullptr && gui->getResizeHints (*hints);
}

bool guiAdjustSize (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && width != nullptr && height != nullptr && gui->adjustSize (*width, *height);
}

bool guiSetSize (const clap_plugin_t* plugin, uint32_t width, uint32_t height)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && gui->setSize (width, height);
}

bool guiSetParent (const clap_plugin_t* plugin, const clap_window_t* window)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && window != nullptr && gui->setParent (*window);
}

bool guiSetTransient (const clap_plugin_t*, const clap_window_t*)
{
    // Only floating windows have a transient parent, and the editor is always embedded.
    return false;
}

void guiSuggestTitle (const clap_plugin_t*, const char*)
{
    // An embedded window has no title of its own.
}

bool guiShow (const clap_plugin_t* plugin)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && gui->show();
}

bool guiHide (const clap_plugin_t* plugin)
{
    auto* gui = editorOf (plugin);
    return gui != nullptr && gui->hide();
}

// Aggregate initialisation is positional, so the order of these functions must match the fields of
// clap_plugin_gui_t.
const clap_plugin_gui_t guiTable { guiIsApiSupported, guiGetPreferredApi, guiCreate,     guiDestroy,
                                   guiSetScale,       guiGetSize,         guiCanResize,  guiGetResizeHints,
                                   guiAdjustSize,     guiSetSize,         guiSetParent,  guiSetTransient,
                                   guiSuggestTitle,   guiShow,            guiHide };
} // namespace

// One static table serves every instance; each call tells instances apart by its plugin pointer.
const clap_plugin_gui_t* guiExtension()
{
    return &guiTable;
}
} // namespace KelvarisLum::Clap
