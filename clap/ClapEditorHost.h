/*
 * Declares EditorHost, which owns the processor's editor and carries out each embedding step a
 * host asks for, and guiExtension, which returns the function table that routes the host's gui
 * calls to it.
 */
#pragma once

#include "abi/clap_abi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace KelvarisLum::Clap
{
/** The processor's editor embedded in a host's X11 window. */
class EditorHost : private juce::ComponentListener
{
public:
    EditorHost (juce::AudioProcessor& processor, const clap_host_t& host);
    ~EditorHost() override;

    static bool isSupported (const char* api, bool isFloating);

    bool create (const char* api, bool isFloating);
    void destroy();
    bool exists() const { return editor != nullptr; }

    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t& window);
    bool show();
    bool hide();

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

private:
    // Listens only to the editor it owns, and forwards sizes the editor set itself to the host.
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::AudioProcessor& processor;
    const clap_host_t& host;
    // Null when the host offers no gui extension; resizes made by the editor then go unreported.
    const clap_host_gui_t* hostGui = nullptr;
    // Non-null only between a successful create and destroy.
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // True only while setSize applies a host-requested size.
    bool resizingForHost = false;

    JUCE_DECLARE_NON_COPYABLE (EditorHost)
};

const clap_plugin_gui_t* guiExtension();
} // namespace KelvarisLum::Clap
