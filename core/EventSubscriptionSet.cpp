/*
 * Counts the subscription sets that use each named event source and passes device watches to the
 * sources that accept the device. Construction creates the instance for the first user, Watch
 * records what it hands over, and destruction undoes the watches before it gives up the instance.
 * Each of these steps holds the table mutex and finds the row again by name instead of keeping a
 * pointer to it.
 */
#include "core/EventSubscriptionSet.h"

#include "core/Device.h"

#include "core/DeviceEventSource.h"
#include "core/EventSourceTable.h"

namespace {

using TableLock = Common::Synchronization::ScopedMutexLock<Common::Synchronization::RecursiveProcessMutex>;

// The named source's instance as a device event source; null when it has no row or is not one.
Core::DeviceEventSource *deviceSource(const Common::string &name)
{
    Core::EventSourceRow *row = nullptr;
    if (!Core::findEventSource(name, row))
        return nullptr;
    return dynamic_cast<Core::DeviceEventSource *>(row->instance.get());
}

} // namespace

EventSubscriptionSet::EventSubscriptionSet(const Request &request) : request_(request)
{
    TableLock lock(*Core::eventSourceTableMutex());
    for (const Request::value_type &entry : request_) {
        Core::EventSourceRow *row = nullptr;
        if (!Core::findEventSource(entry.first, row))
            continue;
        // Two sets naming one source take users from 0 to 1 to 2 and share the instance that the
        // first created. When Create returns null the set is still counted, which keeps the
        // destructor's decrement matched.
        if (row->users == 0)
            row->instance.reset(row->creator->Create());
        ++row->users;
    }
}

EventSubscriptionSet::~EventSubscriptionSet()
{
    TableLock lock(*Core::eventSourceTableMutex());
    for (const Request::value_type &entry : request_) {
        Core::EventSourceRow *row = nullptr;
        if (!Core::findEventSource(entry.first, row))
            continue;
        Core::DeviceEventSource *source = dynamic_cast<Core::DeviceEventSource *>(row->instance.get());
        // The watches go first because the reset below may destroy the source. An entry does not
        // say which source took it, so CanWatch is asked again.
        for (EventWatch &watch : watches_) {
            if (source != nullptr && source->CanWatch(watch.device))
                source->Unwatch(watch.device, watch.consumer);
        }
        if (--row->users == 0)
            row->instance.reset();
    }
}

bool EventSubscriptionSet::CanWatch(Core::DevicePtr device)
{
    TableLock lock(*Core::eventSourceTableMutex());
    for (const Request::value_type &entry : request_) {
        // Null covers three cases: no row, no instance, or an instance of another kind of source.
        Core::DeviceEventSource *source = deviceSource(entry.first);
        if (source != nullptr && source->CanWatch(device))
            return true;
    }
    return false;
}

void EventSubscriptionSet::Watch(Core::DevicePtr device, Core::EventConsumerPtr consumer, Core::EventContextPtr context)
{
    TableLock lock(*Core::eventSourceTableMutex());
    for (Request::iterator entry = request_.begin(); entry != request_.end(); ++entry) {
        Core::DeviceEventSource *source = deviceSource(entry->first);
        if (source == nullptr || !source->CanWatch(device))
            continue;
        // The destructor works from this list, so a watch that is to be undone needs its entry
        // here.
        watches_.push_back(EventWatch{device, consumer});
        source->Watch(entry->second, device, consumer, context);
    }
}

namespace Core {

Common::shared_ptr<EventSubscriptionSet> subscribeEvents(const EventSubscriptionSet::Request &request)
{
    return Common::shared_ptr<EventSubscriptionSet>(new EventSubscriptionSet(request));
}

} // namespace Core
