#pragma once

#include "Vst3Module.h"

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <string>
#include <vector>

namespace Vst3Fixture
{
/** The host object every plug-in of the process is initialised with. */
class HostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    // The fixture connects component and controller directly, so it makes no messages.
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** object) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }
};

/** What the host hears from one plug-in's controller: the parameter edits, in order. */
class ComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    enum class EditStep
    {
        begin,
        perform,
        end
    };

    struct Edit
    {
        EditStep step;
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value; // only for perform
    };

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    std::vector<Edit> edits;
};

/** One instance of the module's effect: its processor component and its edit controller,
    initialised and connected to each other as a host does, with stereo processing on request. */
class PlugIn
{
public:
    PlugIn (const Module& module, HostApplication& host);
    ~PlugIn();

    PlugIn (const PlugIn&) = delete;
    PlugIn& operator= (const PlugIn&) = delete;

    bool isReady() const { return ready; }
    const std::string& getError() const { return error; }

    /** Stereo in and out at the rate, active and processing; false when the plug-in refuses. */
    bool startProcessing (double sampleRate, int maxBlockSize);

    /** One block of stereo audio through the plug-in (at most the block size it was started
        with), replaced by the plug-in's output. */
    void process (float* left, float* right, int numSamples);

    /** The controller's editor, not yet attached; null when it has none. */
    Steinberg::IPtr<Steinberg::IPlugView> createView();

    const std::vector<ComponentHandler::Edit>& getEdits() const { return handler.edits; }

private:
    void stopProcessing();

    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
    ComponentHandler handler;
    std::vector<float> inputs[2];
    bool ready = false;
    bool processing = false;
    std::string error;
};
} // namespace Vst3Fixture
