#pragma once

#include "core/DevicePtr.h"
#include "core/FilterReturn.h"

#include "foundation/GlobalStaticAllocator.h"

namespace Core {

// The availability test of an operation on one device. Filters are made for every question, so
// they come from the static pool rather than the heap.
class Filter : public Common::GlobalStaticAllocator {
public:
    virtual ~Filter() = default;
    virtual FilterReturn Evaluate(DevicePtr device) = 0;

    // Callers use this, never Evaluate directly.
    FilterReturn Apply(const DevicePtr &device);
};

using FilterPtr = Common::shared_ptr<Filter>;

} // namespace Core
