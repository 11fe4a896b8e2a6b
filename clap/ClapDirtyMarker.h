#pragma once

#include "abi/clap_abi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace KelvarisLum::Clap
{
/** Tells the host that the project changed, so that it offers to save it: at once when the
    processor's state changes outside its parameters (the node table), and through markDirty
    for the user's parameter edits, once the host has heard of them. */
class DirtyMarker : public juce::AudioProcessorListener
{
public:
    DirtyMarker (const clap_host_t& hostToTell, const clap_host_state_t* stateExtension)
        : host (hostToTell), hostState (stateExtension)
    {
    }

    /** Main thread only. */
    void markDirty()
    {
        if (hostState != nullptr && hostState->mark_dirty != nullptr)
            hostState->mark_dirty (&host);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The host takes this call on its main thread only, where the editor makes its edits.
        if (details.nonParameterStateChanged && juce::MessageManager::existsAndIsCurrentThread())
            markDirty();
    }

    // Parameter values and gestures reach the host through the params extension, and so
    // does their mark (see ParameterBridge::takeDeliveredEdits).
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

private:
    const clap_host_t& host;
    const clap_host_state_t* hostState;
};
} // namespace KelvarisLum::Clap
