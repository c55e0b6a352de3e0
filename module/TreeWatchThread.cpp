#include "module/TreeWatchThread.h"

#include "module/EventRefreshPredicate.h"

#include "core/DeviceFinder.h"
#include "core/OrderedLockGuard.h"
#include "core/Vocabulary.h"

#include "foundation/Synchronization/ScopedMutexLock.h"

using WatchLock = Common::Synchronization::ScopedMutexLock<Common::Synchronization::RecursiveProcessMutex>;

TreeWatchThread::TreeWatchThread(RunningFlag running, Core::DevicePtr device, EventSubscriptionsPtr subscriptions,
                                 Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> watchLock)
    : running_(running), device_(device), subscriptions_(subscriptions), watchLock_(watchLock)
{
}

void TreeWatchThread::operator()()
{
    thread_ = std::this_thread::get_id();
    Begin();
    SetUp();
    while (KeepPolling()) {
        Wait();
        if (!KeepPolling())
            break;
        Cycle();
    }
    End();
    if (copyRoot_.get() != nullptr)
        copyRoot_->Reset();
    snapshot_ = Core::DevicePtr();
    copyRoot_ = Core::DevicePtr();
}

// The live device and those above it are read under their tree locks, taken in the one order: a
// read of their attributes moves the lookup cache, and a client's reenumeration, or another
// source's thread, may read or change them meanwhile. What the loop asks again is found here once.
void TreeWatchThread::SetUp()
{
    WatchLock lock(*watchLock_);
    Core::OrderedLockGuard order(*device_);
    watchesRoot_ = device_->GetAttribute(ATTR_NAME_TYPE) == ATTR_VALUE_TYPE_MOD_ROOT;
    Core::DeviceFinder rootFinder(device_);
    rootFinder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_MOD_ROOT)));
    Core::DevicePtr root = rootFinder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
    if (root.get() == nullptr)
        return;
    copyRoot_ = root->CloneTree();
    if (copyRoot_.get() == nullptr)
        return;
    Core::DeviceFinder copyFinder(copyRoot_);
    copyFinder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, device_->GetAttributeValue(ATTR_NAME_UNIQUE_ID)));
    snapshot_ = copyFinder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// A device outside any module-root tree has no copy to refresh: its thread ends at once.
bool TreeWatchThread::KeepPolling()
{
    if (!Running() || snapshot_.get() == nullptr)
        return false;
    return watchesRoot_ || device_->HasParent();
}

void TreeWatchThread::Cycle()
{
    WatchLock lock(*watchLock_);
    // A stop that came while this thread waited for the lock ends it without another refresh.
    if (!Running())
        return;
    Core::DevicePtr before = snapshot_->CloneTree();
    BeforeRefresh();
    snapshot_->Reenumerate(EventRefreshPredicate());
    // A consumer may withdraw from its OnEvent, which changes the list.
    const EventSubscriptions subscriptions = *subscriptions_;
    for (EventSubscriptions::const_iterator it = subscriptions.begin(); it != subscriptions.end(); ++it)
        CompareTrees(it->consumer, before, snapshot_);
    before->Reset();
}
