#pragma once

#include "commands/payloads/CacheConfigStatus.h"

#include "foundation/CopyPtr.h"
#include "foundation/String.h"

namespace Operations {

// The battery status of a cache reply: FAILED when any battery failed, NOT_FULLY_CHARGED when
// fewer batteries report charged than there are, else OK; empty without a board or batteries.
Common::string getBatteryStatus(const Common::copy_ptr<_CACHE_CONFIG_STATUS> &cache);

} // namespace Operations
