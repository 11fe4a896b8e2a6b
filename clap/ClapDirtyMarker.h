#pragma once

#include "abi/clap_abi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace KelvarisLum::Clap
{
/** Tells the host that the project changed when the processor's state changes outside its
    parameters (the node table), so that the host offers to save it. */
class DirtyMarker : public juce::AudioProcessorListener
{
public:
    DirtyMarker (const clap_host_t& hostToTell, const clap_host_state_t* stateExtension)
        : host (hostToTell), hostState (stateExtension)
    {
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The host takes this call on its main thread only, where the editor makes its edits.
        if (details.nonParameterStateChanged && hostState != nullptr && hostState->mark_dirty != nullptr
            && juce::MessageManager::existsAndIsCurrentThread())
            hostState->mark_dirty (&host);
    }

    // Parameter values and gestures reach the host through the params extension.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

private:
    const clap_host_t& host;
    const clap_host_state_t* hostState;
};
} // namespace KelvarisLum::Clap
