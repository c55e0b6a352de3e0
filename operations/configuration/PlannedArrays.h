#pragma once

#include "core/Device.h"

#include <vector>

namespace Operations {

// The arrays that a write plans in the tree: the controller holds an array only once a logical
// drive is written on it, and until then the tree is its only record, kept through every
// reenumeration. Taken when the write starts; TakeBack removes each array planned since that
// holds no logical drive and gives its drives back as unassigned, so that a write that stops
// leaves the tree as the controller holds it, with no plan holding drives. Arrays planned before
// the write, by a caller, stay.
class PlannedArrays {
public:
    explicit PlannedArrays(const Core::DevicePtr &controller);

    void TakeBack() const;

private:
    Core::DevicePtr controller_;
    Core::DeviceList arrays_;
    Core::DeviceList unassigned_;
};

} // namespace Operations
