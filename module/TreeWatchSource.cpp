/*
 * Keeps one record per watched device and runs one thread for each. Watch first applies the
 * subscription's limit, then either adds the consumer to the device's existing record or starts a
 * new thread. Unwatch removes a consumer and, when none is left, clears the running flag, takes
 * the record off the list and waits for its thread. The list and the subscriptions change only
 * under the watch lock, while the limit and running flags are shared atomics that the threads read
 * without it.
 */
#include "module/TreeWatchSource.h"

#include "schema/ModRoot.h"

#include "foundation/NumberText.h"
#include "foundation/Synchronization/ScopedMutexLock.h"
#include "foundation/error/Resource.h"
#include "platform/kernel/LastError.h"

#include <mutex>
#include <vector>

namespace {

using WatchLock = Common::Synchronization::ScopedMutexLock<Common::Synchronization::RecursiveProcessMutex>;

// Thread objects whose thread still runs when nobody may wait for it: never freed under it.
void keepRunning(EventSourceRecord &record)
{
    static std::mutex keptMutex;
    static std::vector<std::unique_ptr<TreeWatchThread>> kept;
    // Detaching gives up the right to join, so the handle can go with the record while the thread
    // runs on. Moving the unique pointer below leaves the thread object at its address, which the
    // running thread still uses.
    record.handle->detach();
    // The list serves all sources, whose watch locks may differ, and Stop gets here after Unwatch
    // has released its own guard, so the list needs a mutex of its own.
    std::lock_guard<std::mutex> guard(keptMutex);
    kept.push_back(std::move(record.thread));
}

} // namespace

TreeWatchSource::TreeWatchSource(const char *limitName,
                                 Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> lock)
    : limitName_(limitName), lock_(lock), limit_(new std::atomic<std::uint32_t>(LIMIT_NOT_SET))
{
}

TreeWatchSource::~TreeWatchSource()
{
    // The running flags stay set and nothing is joined; each thread holds its own shared pointers
    // to the flag, the subscriptions and the watch lock, so it does not depend on this object's
    // copies.
    for (EventSourceRecord &record : watches_)
        keepRunning(record);
}

bool TreeWatchSource::CanWatch(Core::DevicePtr device)
{
    WatchLock lock(*lock_);
    // The cast gives null for a device of another class and for an empty pointer, so both answer
    // false.
    return dynamic_cast<Schema::ModRoot *>(device.get()) != nullptr;
}

void TreeWatchSource::ApplyLimit(Core::AttributeMap &subscription)
{
    Core::AttributeMap::iterator found = subscription.find(limitName_);
    const Common::string text = found == subscription.end() ? Common::string() : found->second.toString();
    int parsed = 0;
    Common::parseInt32(parsed, text);
    const std::uint32_t value = static_cast<std::uint32_t>(parsed);
    const std::uint32_t current = *limit_;
    // From the sentinel, a first value of 5000 is stored; after that 8000 is ignored, 2000 is
    // stored and 0 is ignored. A first value of 0 is stored too, and then stays, because no
    // unsigned value is below it.
    if ((value != 0 && value < current) || current == LIMIT_NOT_SET)
        *limit_ = value;
}

void TreeWatchSource::Watch(Core::AttributeMap &subscription, Core::DevicePtr device, Core::EventConsumerPtr consumer,
                            Core::EventContextPtr context)
{
    // Held until the record is in the list. A new thread takes the same lock in its SetUp, so it
    // cannot copy the tree or start a cycle before Watch has finished.
    WatchLock lock(*lock_);
    ApplyLimit(subscription);
    for (EventSourceRecord &record : watches_) {
        if (record.device->IsSameDevice(device.get())) {
            // The running thread shares this list and copies it in each cycle, so the new consumer
            // is served from the next cycle on without a second thread. A consumer added twice has
            // two entries and gets its events twice.
            record.subscriptions->push_back(EventSubscription{consumer, context});
            return;
        }
    }
    EventSourceRecord record;
    record.running = RunningFlag(new std::atomic<bool>(true));
    record.device = device;
    record.subscriptions = EventSubscriptionsPtr(new EventSubscriptions());
    record.subscriptions->push_back(EventSubscription{consumer, context});
    // The thread gets the very flag and list that the record holds; this is how Unwatch can stop
    // it and how later consumers reach it. The limit has been applied by now, so a thread that
    // reads it at its start sees this subscription's value.
    record.thread.reset(MakeThread(record.running, device, record.subscriptions));
    record.handle.reset(new Common::Synchronization::ThreadHandle());
    // A watch whose thread never started would watch nothing while its consumer waits: it is not
    // kept, and the caller hears why.
    if (!record.handle->start(*record.thread))
        error::raiseThreadError("CreateThread", "", kernel::lastError(), "Cannot start the watch thread");
    watches_.push_back(std::move(record));
}

void TreeWatchSource::Unwatch(Core::DevicePtr device, Core::EventConsumerPtr consumer)
{
    // Declared outside the locked block so that the thread object outlives its list entry and is
    // freed only after Stop has joined the thread or moved the object away.
    EventSourceRecord stopped;
    {
        WatchLock lock(*lock_);
        std::list<EventSourceRecord>::iterator record = watches_.begin();
        while (record != watches_.end() && !record->device->IsSameDevice(device.get()))
            ++record;
        if (record == watches_.end())
            return;
        EventSubscriptions &subscriptions = *record->subscriptions;
        for (EventSubscriptions::iterator it = subscriptions.begin(); it != subscriptions.end();) {
            // Consumers are matched by address, and the loop goes on after a hit, so every entry
            // of this consumer for the device goes, whatever its context.
            if (it->consumer.get() == consumer.get())
                it = subscriptions.erase(it);
            else
                ++it;
        }
        // Other consumers still need the thread, so it goes on. This is also the way out when the
        // given consumer was not subscribed but others are.
        if (!subscriptions.empty())
            return;
        *record->running = false;
        // Moved out before the erase, which destroys the list node; otherwise the thread object
        // would be freed while its thread may still be running.
        stopped = std::move(*record);
        watches_.erase(record);
    }
    Stop(stopped);
}

void TreeWatchSource::Stop(EventSourceRecord &record)
{
    // A consumer may withdraw from its OnEvent, which runs on the watch thread inside a cycle.
    // Joining there would make the thread wait for itself, and freeing the object would pull it
    // from under the running cycle. It is kept instead, and its loop ends by the cleared flag once
    // the cycle returns.
    if (record.thread->RunsOnThisThread()) {
        keepRunning(record);
        return;
    }
    // After the join nothing runs on the thread object any more, so Unwatch may let the record
    // free it on return.
    record.handle->join();
}
