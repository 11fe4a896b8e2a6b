#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

namespace Vst3Fixture
{
/** A VST3 bundle's Linux module, loaded as a host loads it: dlopen, ModuleEntry, then the
    factory. The module stays in the process once loaded, as hosts keep theirs: the framework
    inside it keeps threads and singletons until the process ends. */
class Module
{
public:
    /** Loads the x86_64-linux module of the bundle at bundlePath. */
    explicit Module (const std::string& bundlePath);
    ~Module();

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    bool isLoaded() const { return factory != nullptr; }
    const std::string& getError() const { return error; }

    Steinberg::IPluginFactory* getFactory() const { return factory; }

    /** The class id of the first class of the category ("Audio Module Class" for the processor
        component); false when there is none. */
    bool findClass (const char* category, Steinberg::TUID classId) const;

private:
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    std::string error;
};
} // namespace Vst3Fixture
