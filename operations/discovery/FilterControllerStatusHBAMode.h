#pragma once

#include "core/Filter.h"

// Available when no controller of the device's group runs in host-bus-adapter mode. The
// controllers' status is not looked at.
class FilterControllerStatusHBAMode : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
