#pragma once

#include "core/Filter.h"

namespace Operations {

// Whether any array at or below the device has room for a new logical drive. When none has, the
// reason is that of the last array asked, or no space when there is no array at all.
class FilterConfigureUnusedSpace : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};

} // namespace Operations
