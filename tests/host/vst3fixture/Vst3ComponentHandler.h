#pragma once

#include "Vst3HostLock.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace Vst3Fixture
{
/** What the host hears from one plug-in's controller: the parameter edits, in order, and the
    notices that the parameter values changed.

    It answers restartComponent as Ardour 7.3 does: under the host's lock over the plug-in,
    which the host also holds while it loads a state (PlugIn::loadState), it reads every
    parameter's value from the controller when told that they changed. The lock is not
    recursive, so a restart asked for from inside a load would never return there: it is
    counted and refused instead. Restarts may come from any thread. */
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

    struct Notices
    {
        int valuesChanged = 0;          // notices that the parameter values changed, answered
        int restartsInsideLoad = 0;     // restarts asked for while this thread held the lock
        std::vector<double> valuesRead; // by the last notice, in the controller's order
    };

    /** The controller whose values a notice reads (its visible parameters); null for none. */
    void setController (Steinberg::Vst::IEditController* controllerToRead);

    HostLock& getLock() { return lock; }

    Notices getNotices() const;

    /** Waits until at least this many notices were answered, or the time is up. */
    Notices waitForNotices (int count, std::chrono::milliseconds limit) const;

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    std::vector<Edit> edits;

private:
    HostLock lock;
    Steinberg::Vst::IEditController* controller = nullptr; // under lock

    mutable std::mutex noticesMutex;
    mutable std::condition_variable noticeArrived;
    Notices notices;
};

/** The ids of the parameters a host shows (the hidden ones left out), in the controller's order. */
std::vector<Steinberg::Vst::ParamID> visibleParameterIds (Steinberg::Vst::IEditController& controller);
} // namespace Vst3Fixture
