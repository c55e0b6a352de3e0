#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Synchronization/RecursiveProcessMutex.h"

namespace Schema {

// The library event source's watch lock, held by its calls and each of its cycles; distinct from
// the tree-delta source's. Made on first use, kept until process exit.
Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> GetOstrelEventSourceMutex();
// Held while a library thread's change flag is set or cleared, never longer: the library's
// callback takes it, so nothing that waits for the library may hold it.
Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> GetOstrelEventThreadMutex();

} // namespace Schema
