#pragma once

#include "core/Filter.h"

namespace Operations {

// The filter of an operation whose work this library does not do yet: no device offers it, each
// lists it as unavailable with ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED.
class NotSupportedFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};

} // namespace Operations
