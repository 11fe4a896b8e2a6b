// The library's only entry point: clap_entry with its plug-in factory.

#include "ClapDescriptor.h"
#include "ClapPlugin.h"

#include <atomic>
#include <cstring>

namespace
{
using namespace KelvarisLum::Clap;

// Hosts may call init and deinit more than once (scanners often do); the library is usable
// while at least one init is outstanding.
std::atomic<int> initCount { 0 };

bool isInitialised()
{
    return initCount.load() > 0;
}

uint32_t getPluginCount (const clap_plugin_factory_t* factory);
const clap_plugin_descriptor_t* getPluginDescriptor (const clap_plugin_factory_t* factory, uint32_t index);
const clap_plugin_t* createPlugin (const clap_plugin_factory_t* factory, const clap_host_t* host, const char* id);

const clap_plugin_factory_t pluginFactory { getPluginCount, getPluginDescriptor, createPlugin };

uint32_t getPluginCount (const clap_plugin_factory_t* factory)
{
    return factory == &pluginFactory && isInitialised() ? 1u : 0u;
}

const clap_plugin_descriptor_t* getPluginDescriptor (const clap_plugin_factory_t* factory, uint32_t index)
{
    if (factory != &pluginFactory || index != 0 || ! isInitialised())
        return nullptr;

    return &descriptor();
}

const clap_plugin_t* createPlugin (const clap_plugin_factory_t* factory, const clap_host_t* host, const char* id)
{
    if (factory != &pluginFactory || ! isInitialised() || host == nullptr || id == nullptr)
        return nullptr;

    if (! clap_version_is_compatible (host->clap_version) || std::strcmp (id, pluginId) != 0)
        return nullptr;

    return Plugin::create (*host);
}

bool entryInit (const char* pluginPath)
{
    if (pluginPath == nullptr)
        return false;

    initCount.fetch_add (1);
    return true;
}

void entryDeinit()
{
    // A deinit without a matching init is ignored rather than driving the count negative.
    auto count = initCount.load();

    while (count > 0 && ! initCount.compare_exchange_weak (count, count - 1))
    {
    }
}

const void* entryGetFactory (const char* factoryId)
{
    if (factoryId == nullptr || ! isInitialised() || std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) != 0)
        return nullptr;

    return &pluginFactory;
}
} // namespace

extern "C" CLAP_ABI_EXPORT const clap_plugin_entry_t clap_entry {
    { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION },
    entryInit,
    entryDeinit,
    entryGetFactory
};
