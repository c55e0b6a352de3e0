#pragma once

#include "core/Filter.h"

// The carrier flash is offered on a drive whose carrying controller is of the CORVEL family and
// whose carrier has authenticated (exactly ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK); the family
// is tested first. A drive without a carrying controller is not offered it. No shared filter
// applies.
class WriteFlashDrivePellisCarrierFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
