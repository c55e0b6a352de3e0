#pragma once

#include "core/Filter.h"

// Available when every controller of the device's controller group is in order: its status is OK,
// or it is marked not present (a controller that is not there does not block the operation).
class FilterControllerStatus : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
