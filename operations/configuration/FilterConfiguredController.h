#pragma once

#include "core/Filter.h"

namespace Operations {

// Whether the controller of the device holds a configuration: it counts logical drives and at
// least one physical drive at or below it is in order. Otherwise unavailable,
// ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED; so also when no controller is found.
class FilterConfiguredController : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};

} // namespace Operations
