#pragma once

#include "abi/clap_abi.h"

namespace KelvarisLum::Clap
{
/** The identifier hosts store in their projects: it must never change. */
inline constexpr const char* pluginId = "com.kelvarismusic.KelvarisLum";

/** The one plug-in this library offers. */
const clap_plugin_descriptor_t& descriptor();
} // namespace KelvarisLum::Clap
