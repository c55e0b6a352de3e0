#pragma once

#include "core/Filter.h"

// Available when the device's group root is a storage system whose controller supports host
// modes: a controller of one name, a storage system of one name, or a controller of a third name
// from firmware 2.15 on.
class FilterIsHostModeController : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
