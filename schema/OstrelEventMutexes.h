#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Synchronization/RecursiveProcessMutex.h"

namespace Schema {

// The two process-wide locks of the device-information library's event source: its operations
// hold the first, its event thread holds the first and then the second while it handles a change.
// Each is made on first use and released at process exit; every call gives the same mutex.
Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> GetOstrelEventSourceMutex();
Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> GetOstrelEventThreadMutex();

} // namespace Schema
