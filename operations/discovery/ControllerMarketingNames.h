#pragma once

#include "core/AttributeSource.h"

namespace Operations {

// The display name of an array controller, working or failed: the row of its code name
// (ATTR_NAME_CONTROLLER_NAME) when listed; otherwise "Qev Array" for a controller found inside a
// storage system and "Pellis Array" for any other.
Common::string getControllerMarketingName(const Core::AttributeSource &controller);

} // namespace Operations
