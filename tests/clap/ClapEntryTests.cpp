/*
 * Checks the plug-in's CLAP entry point, factory and instance lifecycle from outside, through the
 * test host's Library, Entry, Host and Instance helpers. It covers the exported entry's version,
 * the init/deinit counting that decides whether the factory is offered, the single plug-in
 * descriptor and the cases where create_plugin returns null. An instance is then driven through
 * init, activate, start_processing and process out of order and with bad arguments, and each such
 * call must fail without crashing. Most tests hold a scoped Entry, so the factory is only asked
 * for while the library is initialised.
 */
#include <gtest/gtest.h>

#include "ClapTestHost.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace ClapTest;

TEST (ClapEntry, ExportsAnEntryOfTheSupportedVersion)
{
    // dlerror reports why the shared library failed to load, if it did.
    ASSERT_TRUE (Library::get().isLoaded()) << dlerror();
    // The exported entry must carry version 1.2.7; the descriptor is held to the same triple
    // further down.
    const auto& version = Library::get().entry->clap_version;
    EXPECT_EQ (version.major, 1u);
    EXPECT_EQ (version.minor, 2u);
    EXPECT_EQ (version.revision, 7u);
}

TEST (ClapEntry, OffersOnlyThePluginFactoryAndOnlyWhileInitialised)
{
    auto* entry = Library::get().entry;
    ASSERT_NE (entry, nullptr);
    // The library is loaded here but not yet initialised, so the factory must be withheld.
    EXPECT_EQ (entry->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr) << "factory before init";

    {
        // Constructing an Entry initialises the library; leaving this scope must undo that.
        Entry initialised;
        ASSERT_TRUE (initialised.initialised);
        EXPECT_NE (entry->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
        // Any factory id other than the plug-in factory's is refused, and so is a null id.
        EXPECT_EQ (entry->get_factory ("clap.preset-discovery-factory/2"), nullptr);
        EXPECT_EQ (entry->get_factory (nullptr), nullptr);

        // Scanners init more than once; the library stays usable until the last deinit.
        ASSERT_TRUE (entry->init (KELVARIS_CLAP_PATH));
        entry->deinit();
        // Two inits against one deinit leave the Entry's own init standing, so the factory stays.
        EXPECT_NE (entry->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    }

    // The Entry's destructor supplies the last deinit, so the count is back at zero here.
    EXPECT_EQ (entry->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr) << "factory after deinit";
    entry->deinit(); // an unmatched deinit is ignored
    // A null path must make init fail and leave the library uninitialised.
    EXPECT_FALSE (entry->init (nullptr));
    EXPECT_EQ (entry->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
}

TEST (ClapEntry, DescribesTheOnePlugin)
{
    Entry entry;
    auto* factory = entry.factory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // Index 1 is one past the single plug-in.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->clap_version.major, 1u);
    EXPECT_EQ (d->clap_version.minor, 2u);
    EXPECT_EQ (d->clap_version.revision, 7u);

    const std::string id (d->id);
    const std::string suffix (".KelvarisLum");
    ASSERT_GT (id.size(), suffix.size());
    EXPECT_EQ (id.substr (id.size() - suffix.size()), suffix);
    // find returns the first dot; if that is the suffix's own dot, nothing precedes it as a vendor
    // prefix and the check fails.
    EXPECT_NE (id.find ('.'), id.size() - suffix.size()) << "needs a reverse-domain vendor prefix";
    EXPECT_STREQ (d->name, "Kelvaris-LUM");
    EXPECT_STREQ (d->vendor, "Kelvaris-Music");
    EXPECT_STREQ (d->url, "");
    EXPECT_STREQ (d->manual_url, "");
    EXPECT_STREQ (d->support_url, "");
    EXPECT_STREQ (d->version, "0.1.3");
    EXPECT_STREQ (d->description, "Kelvaris-LUM");

    std::vector<std::string> features;

    // features is a null-terminated array; the loop also tolerates a null array, which yields an
    // empty list and fails the comparison.
    for (auto* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);

    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "resonator", "filter" }));
}

TEST (ClapEntry, RefusesCreationOutsideTheContract)
{
    Entry entry;
    Host host;
    auto* factory = entry.factory();
    ASSERT_NE (factory, nullptr);
    const auto* id = factory->get_plugin_descriptor (factory, 0)->id;

    // Each refusal must return null rather than a partly made plug-in.
    EXPECT_EQ (factory->create_plugin (factory, nullptr, id), nullptr) << "no host";
    EXPECT_EQ (factory->create_plugin (factory, host.get(), nullptr), nullptr) << "no id";
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "com.example.Other"), nullptr) << "foreign id";

    // A copy of a valid host that differs only in its declared version, so the version alone
    // causes the refusal.
    clap_host_t ancient = *host.get();
    ancient.clap_version = { 0, 9, 0 };
    EXPECT_EQ (factory->create_plugin (factory, &ancient, id), nullptr) << "pre-1.0 host";

    auto* plugin = factory->create_plugin (factory, host.get(), id);
    ASSERT_NE (plugin, nullptr);
    // Pointer equality: the instance must point at the factory's own descriptor.
    EXPECT_EQ (plugin->desc, factory->get_plugin_descriptor (factory, 0));
    plugin->destroy (plugin);
}

TEST (ClapLifecycle, RefusesCallsOutOfOrder)
{
    Entry entry;
    Host host;
    Instance instance (entry, host);
    auto* p = instance.plugin;
    ASSERT_NE (p, nullptr);

    // Before init: nothing works, nothing crashes.
    EXPECT_FALSE (p->activate (p, 48000.0, 1, 512));
    EXPECT_FALSE (p->start_processing (p));
    clap_process_t empty {};
    EXPECT_EQ (p->process (p, &empty), CLAP_PROCESS_ERROR);
    // The params extension is handed out even before init, but it reports no parameters until init
    // succeeds.
    auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    EXPECT_EQ (params->count (p), 0u);
    p->deactivate (p);
    p->stop_processing (p);
    p->reset (p);
    p->on_main_thread (p);

    ASSERT_TRUE (instance.init());
    EXPECT_FALSE (instance.init()) << "second init";
    // After init all 17 parameters appear.
    EXPECT_EQ (params->count (p), 17u);

    EXPECT_FALSE (p->start_processing (p)) << "start before activate";
    EXPECT_EQ (p->process (p, &empty), CLAP_PROCESS_ERROR) << "process before activate";

    struct BadActivation
    {
        const char* name;
        double rate;
        uint32_t minFrames, maxFrames;
    };

    // Each row breaks one rule: the rate must be positive and finite, and the frame bounds must be
    // non-zero with the minimum not above the maximum.
    for (const auto& row : { BadActivation { "zero rate", 0.0, 1, 512 },
                             BadActivation { "negative rate", -44100.0, 1, 512 },
                             BadActivation { "NaN rate", std::nan (""), 1, 512 },
                             BadActivation { "no frames", 48000.0, 0, 0 },
                             BadActivation { "min above max", 48000.0, 1024, 512 } })
        EXPECT_FALSE (p->activate (p, row.rate, row.minFrames, row.maxFrames)) << row.name;

    ASSERT_TRUE (p->activate (p, 48000.0, 1, 512));
    EXPECT_FALSE (p->activate (p, 48000.0, 1, 512)) << "second activate";
    EXPECT_EQ (p->process (p, &empty), CLAP_PROCESS_ERROR) << "process before start";
    ASSERT_TRUE (p->start_processing (p));
    EXPECT_FALSE (p->start_processing (p)) << "second start";
    EXPECT_EQ (p->process (p, nullptr), CLAP_PROCESS_ERROR) << "no process data";
    // empty is zero-initialised, so it has no output buffers.
    EXPECT_EQ (p->process (p, &empty), CLAP_PROCESS_ERROR) << "no output buffer";

    Audio audio (2, 1024, false);
    InputEvents in;
    OutputEvents out;
    // 1024 frames exceed the 512 given to activate, so the block is refused even though the
    // buffers could hold it.
    auto tooLong = audio.processData (1024, in, out);
    EXPECT_EQ (p->process (p, &tooLong), CLAP_PROCESS_ERROR) << "more frames than activated for";

    auto fine = audio.processData (512, in, out);
    // 512 frames is exactly the activated maximum and is accepted.
    EXPECT_EQ (p->process (p, &fine), CLAP_PROCESS_CONTINUE);

    EXPECT_EQ (p->get_extension (p, nullptr), nullptr);
    EXPECT_EQ (p->get_extension (p, "clap.unknown-extension"), nullptr);

    // The instance is destroyed while still processing: the host's fault, not a crash.
}

TEST (ClapLifecycle, RefusesAForeignPluginPointer)
{
    Entry entry;
    Host host;
    Instance instance (entry, host);
    ASSERT_TRUE (instance.init());

    // A copy of the structure is not the instance: its calls are refused.
    clap_plugin_t copy = *instance.plugin;
    // Every function pointer in the copy is the real one, yet calls through it must fail because
    // the pointer passed is not the instance's.
    EXPECT_FALSE (copy.init (&copy));
    EXPECT_EQ (copy.get_extension (&copy, CLAP_EXT_PARAMS), nullptr);

    clap_plugin_t hollow = copy;
    // With plugin_data cleared as well, activate must still fail without crashing.
    hollow.plugin_data = nullptr;
    EXPECT_FALSE (hollow.activate (&hollow, 48000.0, 1, 512));
    // A null plugin pointer must also be refused.
    EXPECT_EQ (copy.process (nullptr, nullptr), CLAP_PROCESS_ERROR);
}
