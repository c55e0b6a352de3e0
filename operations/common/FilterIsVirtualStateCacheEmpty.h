#pragma once

#include "core/Filter.h"

// Unavailable while the controlling device's handle has deferred BMIC writes that were never
// committed; available when there are none, when the pending-writes query fails (as it does
// while the virtual state is off) and when the device has no controller to ask about.
class FilterIsVirtualStateCacheEmpty : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
