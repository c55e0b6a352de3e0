#pragma once

#include "core/Filter.h"

// Is every array controller at or below the device's controller caching well enough for a
// transformation: its cache status OK or not configured. A controller reported missing is passed
// over; having no array controller there at all means the controller is not discovered yet.
class FilterCacheStatus : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
