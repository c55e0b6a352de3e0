#pragma once

#include "core/Filter.h"

namespace Operations {

// Whether unassigned drives can go into a new array under the device's controller: never on a
// remote device; elsewhere the answer of FilterCreateArray on the controller.
class FilterConfigureUnassignedPhysicalDrive : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};

} // namespace Operations
