/*
 * Records what one plug-in's controller tells the host. Edits are appended to the public list in
 * call order. restartComponent answers a values-changed notice by reading every visible parameter
 * under the host lock, then publishes the count and values under a separate mutex and wakes any
 * waiters. The host lock guards only the controller pointer, so readers of notices never take it.
 */
#include "Vst3ComponentHandler.h"

namespace Vst3Fixture
{
using namespace Steinberg;

std::vector<Vst::ParamID> visibleParameterIds (Vst::IEditController& controller)
{
    std::vector<Vst::ParamID> ids;

    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        // A parameter whose info cannot be read is skipped along with the hidden ones, so
        // positions in the result need not match the controller's indices.
        if (controller.getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsHidden) == 0)
            ids.push_back (info.id);
    }

    return ids;
}

void ComponentHandler::setController (Vst::IEditController* controllerToRead)
{
    const std::lock_guard<HostLock> guard (lock);
    controller = controllerToRead;
}

ComponentHandler::Notices ComponentHandler::getNotices() const
{
    const std::lock_guard<std::mutex> guard (noticesMutex);
    return notices;
}

ComponentHandler::Notices ComponentHandler::waitForNotices (int count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> guard (noticesMutex);
    // The predicate guards against spurious wakeups. On timeout the notices come back as they
    // stand, so the caller must compare valuesChanged with count itself.
    noticeArrived.wait_for (guard, limit, [&] { return notices.valuesChanged >= count; });
    return notices;
}

tresult PLUGIN_API ComponentHandler::beginEdit (Vst::ParamID id)
{
    edits.push_back ({ EditStep::begin, id, 0.0 });
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    edits.push_back ({ EditStep::perform, id, value });
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit (Vst::ParamID id)
{
    edits.push_back ({ EditStep::end, id, 0.0 });
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
{
    // This is checked before locking: taking the non-recursive lock again on the thread that holds
    // it would block forever.
    if (lock.isHeldByThisThread())
    {
        const std::lock_guard<std::mutex> guard (noticesMutex);
        ++notices.restartsInsideLoad;
        return kResultFalse;
    }

    const std::lock_guard<HostLock> guard (lock);

    if ((flags & Vst::kParamValuesChanged) == 0 || controller == nullptr)
        return kResultOk;

    std::vector<double> values;

    for (auto id : visibleParameterIds (*controller))
        values.push_back (controller->getParamNormalized (id));

    {
        const std::lock_guard<std::mutex> noticesGuard (noticesMutex);
        ++notices.valuesChanged;
        notices.valuesRead = std::move (values);
    }

    noticeArrived.notify_all();
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = static_cast<Vst::IComponentHandler*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}
} // namespace Vst3Fixture
