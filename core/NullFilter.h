#pragma once

#include "core/Filter.h"

namespace Core {

// The filter of every operation that names no other: available on every device, deleted ones too.
class NullFilter : public Filter {
public:
    FilterReturn Evaluate(DevicePtr device) override;
};

} // namespace Core
