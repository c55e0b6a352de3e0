#pragma once

#include "platform/ostrel/FleetNode.h"
#include "platform/ostrel/HostAccess.h"

#include <nlohmann/json_fwd.hpp>

namespace OstrelSim::HostAccessRecords {

// The `hostAccess` object of a controller's description (README beside this file); none gives a
// controller with access control off that knows no host.
HostAccess read(const FleetNode &controller);
// The same object by itself, as the saved fleet state keeps it.
HostAccess readObject(const FleetNode &node);

// What the writes can change (access control, list, connection names, host attributes, lock),
// in the form readObject reads; the logged-in hosts and the device key are no part of it.
nlohmann::ordered_json describeChanges(const HostAccess &access);
} // namespace OstrelSim::HostAccessRecords
