#pragma once

#include "Vst3ComponentHandler.h"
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

/** One instance of the module's effect: its processor component and its edit controller,
    initialised and connected to each other as a host does, with stereo processing on request. */
class PlugIn
{
public:
    PlugIn (const Module& module, HostApplication& host);
    ~PlugIn() { close(); }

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

    /** The component's state, as a host saves it with a project or a preset. */
    std::vector<char> getState();

    /** Loads a state as Ardour loads a preset: holding the host's lock over the plug-in, the
        component's setState, then the controller's setComponentState with the same bytes.
        False when either refuses. */
    bool loadState (const std::vector<char>& state);

    /** The parameter values the controller gives the host (getParamNormalized), of the
        parameters the host shows, in the controller's order. */
    std::vector<double> getParameterValues();

    /** Sets the value of the visible parameter at this index, as a host's generic editor does. */
    void setParameter (size_t index, double normalised);

    ComponentHandler& getHandler() { return handler; }
    const std::vector<ComponentHandler::Edit>& getEdits() const { return handler.edits; }

    /** Stops processing, disconnects, terminates and releases the plug-in, as a host that
        removes it; nothing works afterwards. */
    void close();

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
