// libFuzzer: any bytes as the stream a host hands the CLAP state load. A load the plug-in
// refuses changes nothing; a state it takes saves into one that it takes again and that saves
// again byte for byte.

#include "StateSeeds.h"
#include "clap/ClapPlugin.h"
#include "clap/ClapTestHost.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Holds one initialised CLAP plug-in and its state extension; a failure to start aborts, so the
// fuzzer stops before running any input.
class LoadedPlugin
{
public:
    LoadedPlugin()
    {
        plugin = KelvarisLum::Clap::Plugin::create (*host.get());

        if (plugin == nullptr || ! plugin->init (plugin))
            fail ("the plug-in does not start");

        state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));

        if (state == nullptr)
            fail ("no state extension");
    }

    // Saves into an in-memory stream and returns the bytes written; a failed save aborts, so every
    // state the plug-in holds must be savable.
    std::vector<unsigned char> save() const
    {
        ClapTest::MemoryStreams stream;

        if (! state->save (plugin, &stream.out))
            fail ("a save failed");

        return stream.data;
    }

    // Takes the bytes by value and moves them into the stream the plug-in reads; returns whether
    // the plug-in accepted them.
    bool load (std::vector<unsigned char> bytes) const
    {
        ClapTest::MemoryStreams stream;
        stream.data = std::move (bytes);
        return state->load (plugin, &stream.in);
    }

    // Printing and aborting makes libFuzzer record the current input as a crash.
    [[noreturn]] static void fail (const char* what)
    {
        std::fprintf (stderr, "%s\n", what);
        std::abort();
    }

private:
    ClapTest::Host host;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_state_t* state = nullptr;
};

LoadedPlugin& loadedPlugin()
{
    // Built on the first call, in LLVMFuzzerInitialize, and shared by every input, so state
    // carries over from one input to the next.
    static LoadedPlugin instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    KelvarisLumFuzz::seedEmptyCorpus (*argc, *argv, KelvarisLumFuzz::stateSeeds());
    loadedPlugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& plugin = loadedPlugin();
    // Snapshot taken before loading, compared afterwards if the load is refused.
    const auto before = plugin.save();

    // An accepted load must save bytes that load again and then save identically.
    if (plugin.load ({ data, data + size }))
    {
        const auto saved = plugin.save();

        if (! plugin.load (saved))
            LoadedPlugin::fail ("a state taken once saved into one that is refused");

        if (plugin.save() != saved)
            LoadedPlugin::fail ("a state taken once saved into one that restores another");
    }
    else if (plugin.save() != before)
    {
        LoadedPlugin::fail ("a refused load changed the state");
    }

    return 0;
}
