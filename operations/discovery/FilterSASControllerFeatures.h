#pragma once

#include "core/Filter.h"

// Available when the first array controller at or below the device (not above it) offers the SAS
// features; so it applies to a controller or to a device that holds controllers.
class FilterSASControllerFeatures : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
