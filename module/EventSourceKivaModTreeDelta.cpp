/*
 * Ties the general tree-watching source to a polling thread: it names the attribute that sets the
 * interval and supplies the lock and the threads.
 */
#include "module/EventSourceKivaModTreeDelta.h"

#include "module/EventPollerThread.h"

#include "core/Vocabulary.h"

namespace {

// One mutex for the whole process, made on the first call, so all sources of this type share the
// same lock.
Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> treeDeltaWatchLock()
{
    static const Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> mutex(
        new Common::Synchronization::RecursiveProcessMutex());
    return mutex;
}

} // namespace

EventSourceKivaModTreeDelta::EventSourceKivaModTreeDelta()
    : TreeWatchSource(ATTR_NAME_POLL_INTERVAL_DELAY, treeDeltaWatchLock())
{
}

TreeWatchThread *EventSourceKivaModTreeDelta::MakeThread(RunningFlag running, Core::DevicePtr device,
                                                         EventSubscriptionsPtr subscriptions)
{
    // The shared limit is passed, not its present number, so a running poller picks up a changed
    // interval at its next wait.
    return new EventPollerThread(running, Limit(), device, subscriptions, Lock());
}
