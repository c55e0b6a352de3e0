/*
 * Holds the one table of event sources and its mutex, both built on first call. Registration takes
 * the lock itself, but findEventSource takes none and hands back a pointer into the table, so its
 * caller must hold the mutex while using the row.
 */
#include "core/EventSourceTable.h"

namespace Core {

EventSourceTable &eventSourceTable()
{
    static EventSourceTable table;
    return table;
}

Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> eventSourceTableMutex()
{
    static const Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> mutex(
        new Common::Synchronization::RecursiveProcessMutex());
    return mutex;
}

void registerEventSource(const Common::string &name, EventSourceCreatorBase *creator)
{
    // Ownership is taken before any check, so each early return frees the creator.
    std::unique_ptr<EventSourceCreatorBase> offered(creator);
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::RecursiveProcessMutex> lock(
        *eventSourceTableMutex());
    EventSourceRow *known = nullptr;
    if (findEventSource(name, known))
        return;
    EventSourceRow row;
    if (!row.name.assign(name))
        return;
    row.creator = std::move(offered);
    // The row is moved into append's parameter, so when the table is full it is destroyed there
    // together with its creator.
    eventSourceTable().append(std::move(row));
}

bool findEventSource(const Common::string &name, EventSourceRow *&row)
{
    for (EventSourceRow &candidate : eventSourceTable()) {
        if (candidate.name.equals(name)) {
            row = &candidate;
            return true;
        }
    }
    return false;
}

} // namespace Core
