#pragma once

#include "core/AttributeSource.h"

namespace Operations {

// The display name of a host bus adapter or of a controller outside the Pellis Array family: the
// row of its board id (ATTR_NAME_SUBSYSTEM_ID) when listed; otherwise its
// ATTR_NAME_CONTROLLER_DESCRIPTION, even an empty one; otherwise "Host Bus Adapter".
Common::string getHostBusAdapterMarketingName(const Core::AttributeSource &adapter);

} // namespace Operations
