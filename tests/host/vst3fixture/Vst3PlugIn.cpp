/*
 * Builds one plug-in as a host does. The processor component comes from the module's audio effect
 * class, and the controller from the class the component names; each is initialised with the host
 * application object. The two are then connected to each other and the handler is wired in. Only a
 * complete build sets ready, which later calls check. close undoes the wiring and terminates the
 * controller before the component. Processing uses one stereo bus with separate input copies. A
 * state is saved from the component and loaded into both component and controller while the
 * handler's lock is held.
 */
#include "Vst3PlugIn.h"

#include "Vst3MemoryStream.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <cstring>
#include <mutex>

namespace Vst3Fixture
{
using namespace Steinberg;

namespace
{
// On success queryInterface adds a reference, which owned adopts without adding another.
template <typename Interface> IPtr<Interface> queryFrom (FUnknown* object)
{
    Interface* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, (void**)&result) != kResultOk)
        return {};

    return owned (result);
}

// createInstance hands back an object that already holds a reference; owned takes it over.
template <typename Interface> IPtr<Interface> createFrom (IPluginFactory& factory, const TUID classId)
{
    void* object = nullptr;

    if (factory.createInstance (classId, Interface::iid, &object) != kResultOk)
        return {};

    return owned (static_cast<Interface*> (object));
}

// Both the interface's own id and FUnknown's get the same pointer.
template <typename Interface> bool answers (const TUID iid, void** object, Interface* self)
{
    if (! FUnknownPrivate::iidEqual (iid, Interface::iid) && ! FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        return false;

    *object = self;
    return true;
}
} // namespace

//==============================================================================
tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const char text[] = "Kelvaris test host";

    // The terminating zero is copied along with the text, one character per byte.
    for (size_t i = 0; i < sizeof (text); ++i)
        name[i] = (Vst::TChar) text[i];

    return kResultOk;
}

// No host objects are offered, so a plug-in asking for messages or attribute lists gets none.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** object)
{
    *object = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API HostApplication::queryInterface (const TUID iid, void** object)
{
    if (answers<Vst::IHostApplication> (iid, object, this))
        return kResultOk;

    *object = nullptr;
    return kNoInterface;
}

//==============================================================================
PlugIn::PlugIn (const Module& module, HostApplication& host)
{
    TUID componentClass;

    if (! module.isLoaded() || ! module.findClass (kVstAudioEffectClass, componentClass))
    {
        error = "the module has no audio effect class";
        return;
    }

    auto& factory = *module.getFactory();
    component = createFrom<Vst::IComponent> (factory, componentClass);

    if (component == nullptr || component->initialize (&host) != kResultOk)
    {
        error = "the processor component did not initialise";
        return;
    }

    TUID controllerClass;

    if (component->getControllerClassId (controllerClass) != kResultOk)
    {
        error = "the component names no controller";
        return;
    }

    controller = createFrom<Vst::IEditController> (factory, controllerClass);

    if (controller == nullptr || controller->initialize (&host) != kResultOk)
    {
        error = "the edit controller did not initialise";
        return;
    }

    componentPoint = queryFrom<Vst::IConnectionPoint> (component);
    controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);
    processor = queryFrom<Vst::IAudioProcessor> (component);

    if (componentPoint == nullptr || controllerPoint == nullptr || processor == nullptr)
    {
        error = "the plug-in lacks connection points or an audio processor";
        return;
    }

    // The handler gets the controller before the controller gets the handler, so a restart that
    // arrives at once can already read values.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);
    handler.setController (controller);
    controller->setComponentHandler (&handler);
    ready = true;
}

void PlugIn::close()
{
    // Processing stops first, while the component and processor still exist.
    stopProcessing();
    ready = false;

    // The controller is cut off from the handler before anything is terminated, so no restart is
    // answered by reading a terminating controller.
    if (controller != nullptr)
        controller->setComponentHandler (nullptr);

    handler.setController (nullptr);

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    if (controller != nullptr)
        controller->terminate();

    if (component != nullptr)
        component->terminate();

    // References are dropped only after both terminate calls.
    componentPoint = controllerPoint = nullptr;
    processor = nullptr;
    controller = nullptr;
    component = nullptr;
}

bool PlugIn::startProcessing (double sampleRate, int maxBlockSize)
{
    if (! ready)
        return false;

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };

    // The plug-in gets one stereo input bus and one stereo output bus with 32-bit samples. If any
    // step refuses, processing stays false.
    if (processor->setBusArrangements (&stereo, 1, &stereo, 1) != kResultTrue ||
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true) != kResultOk ||
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk ||
        processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        return false;

    // Some plug-ins answer kNotImplemented here and process all the same.
    processor->setProcessing (true);

    // Each input channel gets maxBlockSize zeros, and that length is also the longest block
    // process accepts.
    for (auto& channel : inputs)
        channel.assign ((size_t) maxBlockSize, 0.0f);

    processing = true;
    return true;
}

void PlugIn::stopProcessing()
{
    if (! processing)
        return;

    processor->setProcessing (false);
    component->setActive (false);
    processing = false;
}

void PlugIn::process (float* left, float* right, int numSamples)
{
    // A block longer than the size given to startProcessing is dropped unprocessed, for example
    // 1024 samples after a setup with 512.
    if (! processing || numSamples > (int) inputs[0].size())
        return;

    // Separate input buffers: not every plug-in processes in place.
    std::memcpy (inputs[0].data(), left, sizeof (float) * (size_t) numSamples);
    std::memcpy (inputs[1].data(), right, sizeof (float) * (size_t) numSamples);
    float* in[] = { inputs[0].data(), inputs[1].data() };
    // Output goes straight into the caller's buffers, so the processed audio replaces left and
    // right.
    float* out[] = { left, right };
    Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = in;
    output.channelBuffers32 = out;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    processor->process (data);
}

IPtr<IPlugView> PlugIn::createView()
{
    if (! ready)
        return {};

    // owned adopts the reference createView returns; the result is null when the controller offers
    // no editor.
    return owned (controller->createView (Vst::ViewType::kEditor));
}

std::vector<char> PlugIn::getState()
{
    MemoryStream stream;

    // A failure, or a plug-in that is not ready, gives an empty vector, which cannot be told apart
    // from an empty state.
    if (! ready || component->getState (&stream) != kResultOk)
        return {};

    return stream.getBytes();
}

bool PlugIn::loadState (const std::vector<char>& state)
{
    if (! ready)
        return false;

    // The host lock is held through both setState calls, so a restart the plug-in asks for during
    // the load is counted and refused by the handler.
    const std::lock_guard<HostLock> guard (handler.getLock());
    MemoryStream stream (state);

    if (component->setState (&stream) != kResultOk)
        return false;

    // The component's read moved the cursor, so the stream is rewound and the controller reads the
    // same bytes from the start.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    const auto result = controller->setComponentState (&stream);
    // A controller that does not implement setComponentState still counts as loaded.
    return result == kResultOk || result == kNotImplemented;
}

std::vector<double> PlugIn::getParameterValues()
{
    std::vector<double> values;

    if (ready)
        for (auto id : visibleParameterIds (*controller))
            values.push_back (controller->getParamNormalized (id));

    return values;
}

void PlugIn::setParameter (size_t index, double normalised)
{
    if (! ready)
        return;

    // index counts visible parameters only. If 11 is hidden among 10, 11 and 12, index 1 sets 12.
    // An index past the end does nothing.
    const auto ids = visibleParameterIds (*controller);

    if (index < ids.size())
        controller->setParamNormalized (ids[index], normalised);
}
} // namespace Vst3Fixture
