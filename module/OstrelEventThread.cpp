/*
 * Turns callbacks from the device-information library into refresh cycles of the base thread.
 * Begin registers this object as the context for both notification kinds; the library's callback
 * then reaches Notify, which sets a flag that Wait polls and BeforeRefresh clears. End withdraws
 * the same kinds once the base loop is over, also when that loop never made a cycle.
 */
#include "module/OstrelEventThread.h"

#include "module/OstrelEventMutexes.h"

#include "foundation/Clock.h"
#include "foundation/Synchronization/ScopedMutexLock.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/CachedOstrelWrappers.h"

namespace {

using FlagLock = Common::Synchronization::ScopedMutexLock<Common::Synchronization::RecursiveProcessMutex>;

constexpr std::uint32_t notificationKinds[] = {OSTREL_NOTIFY_CONFIGURATION, OSTREL_NOTIFY_STATUS};

} // namespace

OstrelEventThread::OstrelEventThread(RunningFlag running, SharedLimit delayTolerance, Core::DevicePtr device,
                                     EventSubscriptionsPtr subscriptions,
                                     Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> watchLock)
    : TreeWatchThread(running, device, subscriptions, watchLock), delayTolerance_(delayTolerance), changed_(false)
{
}

void OstrelEventThread::Notify()
{
    FlagLock lock(*Schema::GetOstrelEventThreadMutex());
    changed_ = true;
}

// The library's answers are not looked at: without callbacks the thread simply never refreshes.
void OstrelEventThread::Begin()
{
    // The shared limit is in milliseconds and the record takes whole seconds, so the division
    // drops the rest: 2500 gives 2, and 999 gives 0. It is read once, so a limit lowered later
    // does not reach this registration.
    const std::uint32_t seconds = *delayTolerance_ / 1000;
    for (std::uint32_t kind : notificationKinds) {
        OSTREL_EVENT_REGISTRATION record{kind, seconds, OstrelEventCallback, this};
        std::uint32_t length = sizeof record;
        CachedOstrelSetObjectInfo(nullptr, OSTREL_SET_EVENT_CALLBACK, 0, &record, &length);
    }
}

void OstrelEventThread::Wait()
{
    // The flag is atomic and read without the mutex, so polling never holds up the callback. A
    // stop or a change is noticed after the current sleep at the latest.
    while (Running() && !changed_)
        Common::sleep(100);
}

void OstrelEventThread::BeforeRefresh()
{
    FlagLock lock(*Schema::GetOstrelEventThreadMutex());
    changed_ = false;
}

void OstrelEventThread::End()
{
    for (std::uint32_t kind : notificationKinds) {
        // Kind and context repeat what Begin registered; the context is what tells this thread's
        // registration from that of another watch.
        OSTREL_EVENT_WITHDRAWAL record{kind, this};
        std::uint32_t length = sizeof record;
        CachedOstrelSetObjectInfo(nullptr, OSTREL_SET_EVENT_WITHDRAW, 0, &record, &length);
    }
}

std::uint32_t OstrelEventCallback(std::uint32_t, std::uint32_t, std::uint32_t, void *context)
{
    // Begin stored the pointer as an OstrelEventThread, so the cast back must name exactly that
    // class; a base class here could give a wrong address, since the base has several bases of its
    // own.
    static_cast<OstrelEventThread *>(context)->Notify();
    return 0;
}
