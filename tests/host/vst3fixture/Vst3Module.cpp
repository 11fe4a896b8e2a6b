/*
 * Loads a VST3 bundle's shared library from the path the bundle's name implies, calls its entry
 * point and keeps the factory it returns. Each step stops at the first failure, leaving a message
 * in error and the factory null, so isLoaded reports on the whole chain. The destructor releases
 * the factory and calls ModuleExit only when ModuleEntry succeeded. The library handle is never
 * closed.
 */
#include "Vst3Module.h"

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

namespace Vst3Fixture
{
using namespace Steinberg;

Module::Module (const std::string& bundlePath)
{
    // The module is named after the bundle: <name>.vst3/Contents/x86_64-linux/<name>.so
    char* resolved = realpath (bundlePath.c_str(), nullptr);

    if (resolved == nullptr)
    {
        error = "no bundle at " + bundlePath;
        return;
    }

    const std::string bundle (resolved);
    std::free (resolved);
    auto name = bundle.substr (bundle.find_last_of ('/') + 1);
    // For /x/Gain.vst3 this gives the name Gain and the path
    // /x/Gain.vst3/Contents/x86_64-linux/Gain.so. realpath has already dropped any trailing slash,
    // so the name is not empty.
    name = name.substr (0, name.rfind (".vst3"));
    const auto path = bundle + "/Contents/x86_64-linux/" + name + ".so";

    // RTLD_LOCAL keeps the module's symbols out of the global namespace, so two modules exporting
    // the same names do not collide.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return;
    }

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));

    if (entry == nullptr || getFactory == nullptr)
    {
        error = path + " lacks ModuleEntry or GetPluginFactory";
        return;
    }

    entered = entry (handle);

    if (! entered)
    {
        error = "ModuleEntry of " + path + " failed";
        return;
    }

    factory = getFactory();

    if (factory == nullptr)
        error = "GetPluginFactory of " + path + " gave no factory";
}

Module::~Module()
{
    if (factory != nullptr)
        factory->release();

    if (entered)
        if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            exit();
}

bool Module::findClass (const char* category, TUID classId) const
{
    if (factory == nullptr)
        return false;

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};

        // Classes are tried in factory order and the first exact category match wins. A class
        // whose info cannot be read is skipped.
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
        {
            std::memcpy (classId, info.cid, sizeof (TUID));
            return true;
        }
    }

    return false;
}
} // namespace Vst3Fixture
