#pragma once

#include "core/EventSourceCreator.h"
#include "core/FixedTable.h"
#include "core/RegisteredName.h"

#include "foundation/SharedPtr.h"
#include "foundation/String.h"
#include "foundation/Synchronization/RecursiveProcessMutex.h"
#include "foundation/Synchronization/ScopedMutexLock.h"

#include <memory>

// The process-wide table of event sources: registered by name with a creator, instantiated when
// the first subscription set names the source, shared and counted, destroyed with the last set.
// Registration, subscription, watching and the destruction of a set hold the table lock.
namespace Core {

constexpr int EVENT_SOURCE_CAPACITY = 10;

struct EventSourceRow {
    RegisteredName name;
    // Owned for the life of the process.
    std::unique_ptr<EventSourceCreatorBase> creator;
    // Null while no subscription set names the source.
    std::unique_ptr<EventSource> instance;
    // The live subscription sets that name the source.
    int users = 0;
};

using EventSourceTable = FixedTable<EventSourceRow, EVENT_SOURCE_CAPACITY>;

EventSourceTable &eventSourceTable();
Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> eventSourceTableMutex();

// A known name keeps its first creator; the one passed is released. A full table or a name of 100
// bytes or more is refused the same way. Takes ownership of the creator.
void registerEventSource(const Common::string &name, EventSourceCreatorBase *creator);
// The row whose name equals the name exactly.
bool findEventSource(const Common::string &name, EventSourceRow *&row);

} // namespace Core
