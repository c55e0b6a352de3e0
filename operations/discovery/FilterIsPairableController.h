#pragma once

#include "core/Filter.h"

// Where a redundant partner is looked for: on array controllers, except the one model that
// cannot be paired. Allocated from the static pool, as every filter is.
class FilterIsPairableController : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
