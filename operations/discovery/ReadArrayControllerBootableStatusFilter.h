#pragma once

#include "core/Filter.h"

namespace Operations {

// The boot-status read needs the boot order (else ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_SUPPORTED)
// and a controller in a known slot with a board id and without a cabinet location (else
// ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE).
class ReadArrayControllerBootableStatusFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};

} // namespace Operations
