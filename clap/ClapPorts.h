#pragma once

#include "abi/clap_abi.h"

namespace KelvarisLum::Clap
{
/** The plug-in's audio layout: one main input and one main output with the same channel
    count, stereo unless the host picks the mono configuration while the plug-in is inactive.
*/
class PortLayout
{
public:
    static constexpr clap_id stereoConfigId = 0;
    static constexpr clap_id monoConfigId = 1;
    static constexpr clap_id inputPortId = 0;
    static constexpr clap_id outputPortId = 1;

    int channels() const { return selectedConfig == monoConfigId ? 1 : 2; }
    bool select (clap_id configId);

    uint32_t configCount() const { return 2; }
    bool getConfig (uint32_t index, clap_audio_ports_config_t& config) const;
    uint32_t portCount (bool isInput) const;
    bool getPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;

private:
    clap_id selectedConfig = stereoConfigId;
};

const clap_plugin_audio_ports_t* audioPortsExtension();
const clap_plugin_audio_ports_config_t* audioPortsConfigExtension();
const clap_plugin_note_ports_t* notePortsExtension();
} // namespace KelvarisLum::Clap
