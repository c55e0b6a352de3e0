#pragma once

#include "platform/ostrel/FleetNode.h"
#include "platform/ostrel/HostAccess.h"

namespace OstrelSim::HostAccessRecords {

// The `hostAccess` object of a controller's description (README beside this file); none gives a
// controller with access control off that knows no host.
HostAccess read(const FleetNode &controller);

} // namespace OstrelSim::HostAccessRecords
