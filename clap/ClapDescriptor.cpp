/*
 * Keeps the single plug-in descriptor in a static object with internal linkage and hands it out by
 * reference, so the address the factory returns stays valid while the library is loaded.
 */
#include "ClapDescriptor.h"

namespace KelvarisLum::Clap
{
namespace
{
// The feature list ends with nullptr, which is how a reader finds its end.
const char* const features[] = { "audio-effect", "resonator", "filter", nullptr };

const clap_plugin_descriptor_t pluginDescriptor {
    { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION },
    pluginId,
    "Kelvaris-LUM",
    "Kelvaris-Music",
    "",
    "",
    "",
    "0.1.3",
    "Kelvaris-LUM",
    features
};
} // namespace

const clap_plugin_descriptor_t& descriptor()
{
    return pluginDescriptor;
}
} // namespace KelvarisLum::Clap
