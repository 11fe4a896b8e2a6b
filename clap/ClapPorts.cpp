/*
 * Answers the host's CLAP audio-ports, audio-ports-config and note-ports queries for a plug-in
 * instance. Each C callback turns the clap_plugin_t into its Plugin with Plugin::from and returns
 * 0 or false when that or an out-pointer is null. Otherwise it asks the instance's PortLayout,
 * which reports one main input and one main output with the channel count of the selected
 * configuration. The three tables are built once here and handed out by address, so the host can
 * keep the pointers.
 */
#include "ClapPorts.h"

#include "ClapPlugin.h"

#include <cstring>

namespace KelvarisLum::Clap
{
namespace
{
void copyName (const char* name, char* destination)
{
    // Copies at most CLAP_NAME_SIZE - 1 characters; strncpy leaves a name that long unterminated,
    // so the next line ends it.
    std::strncpy (destination, name, CLAP_NAME_SIZE - 1);
    destination[CLAP_NAME_SIZE - 1] = 0;
}

const char* portTypeFor (int channels)
{
    // Only a count of 1 is mono; any other count, 0 included, is reported as stereo.
    return channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
}
} // namespace

bool PortLayout::select (clap_id configId)
{
    // Only the two ids that getConfig hands out are accepted; any other id keeps the current
    // choice and reports failure.
    if (configId != stereoConfigId && configId != monoConfigId)
        return false;

    selectedConfig = configId;
    return true;
}

bool PortLayout::getConfig (uint32_t index, clap_audio_ports_config_t& config) const
{
    if (index >= configCount())
        return false;

    // Index 0 is stereo and index 1 mono; the check above has already refused every index from
    // configCount() up.
    const auto isMono = index == 1;
    const auto channelCount = isMono ? 1u : 2u;

    // Zeroing first leaves every field not set below at 0.
    std::memset (&config, 0, sizeof (config));
    config.id = isMono ? monoConfigId : stereoConfigId;
    copyName (isMono ? "Mono" : "Stereo", config.name);
    config.input_port_count = 1;
    config.output_port_count = 1;
    config.has_main_input = true;
    config.main_input_channel_count = channelCount;
    config.main_input_port_type = portTypeFor ((int) channelCount);
    config.has_main_output = true;
    config.main_output_channel_count = channelCount;
    config.main_output_port_type = portTypeFor ((int) channelCount);
    return true;
}

uint32_t PortLayout::portCount (bool) const
{
    // One port in each direction, so the flag is not needed.
    return 1;
}

bool PortLayout::getPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (index != 0)
        return false;

    std::memset (&info, 0, sizeof (info));
    info.id = isInput ? inputPortId : outputPortId;
    copyName (isInput ? "Input" : "Output", info.name);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    // The count follows the selection: 1 after select (monoConfigId), 2 otherwise.
    info.channel_count = (uint32_t) channels();
    info.port_type = portTypeFor (channels());
    // Input and output may share one buffer: the processor works in place.
    info.in_place_pair = isInput ? outputPortId : inputPortId;
    return true;
}

//==============================================================================
namespace
{
uint32_t audioPortsCount (const clap_plugin_t* plugin, bool isInput)
{
    auto* instance = Plugin::from (plugin);
    // A handle that Plugin::from cannot map reports no ports.
    return instance != nullptr ? instance->ports().portCount (isInput) : 0;
}

bool audioPortsGet (const clap_plugin_t* plugin, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr && info != nullptr && instance->ports().getPort (index, isInput, *info);
}

uint32_t configCount (const clap_plugin_t* plugin)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr ? instance->ports().configCount() : 0;
}

bool configGet (const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr && config != nullptr && instance->ports().getConfig (index, *config);
}

bool configSelect (const clap_plugin_t* plugin, clap_id configId)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr && instance->selectPortConfig (configId);
}

uint32_t notePortsCount (const clap_plugin_t* plugin, bool isInput)
{
    // && binds before ?:, so one note port is reported only for an input query on a known
    // instance, and outputs get 0.
    return Plugin::from (plugin) != nullptr && isInput ? 1u : 0u;
}

bool notePortsGet (const clap_plugin_t* plugin, uint32_t index, bool isInput, clap_note_port_info_t* info)
{
    // Only input index 0 exists, matching notePortsCount.
    if (Plugin::from (plugin) == nullptr || info == nullptr || ! isInput || index != 0)
        return false;

    std::memset (info, 0, sizeof (*info));
    info->id = 0;
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    copyName ("MIDI Input", info->name);
    return true;
}

// The initialisers follow each CLAP table's field order: count, then get, then select for the
// config table.
const clap_plugin_audio_ports_t audioPortsTable { audioPortsCount, audioPortsGet };
const clap_plugin_audio_ports_config_t audioPortsConfigTable { configCount, configGet, configSelect };
const clap_plugin_note_ports_t notePortsTable { notePortsCount, notePortsGet };
} // namespace

const clap_plugin_audio_ports_t* audioPortsExtension()
{
    return &audioPortsTable;
}

const clap_plugin_audio_ports_config_t* audioPortsConfigExtension()
{
    return &audioPortsConfigTable;
}

const clap_plugin_note_ports_t* notePortsExtension()
{
    return &notePortsTable;
}
} // namespace KelvarisLum::Clap
