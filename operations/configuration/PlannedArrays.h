#pragma once

#include "core/Device.h"

#include <vector>

namespace Operations {

// The arrays that a write plans in the tree: the controller holds an array only once a logical
// drive is written on it, and until then the tree is its only record, kept through every
// reenumeration that answers. Taken when the write starts; TakeBack leaves the tree's plans as
// they were then:
// - each array planned since that holds no logical drive goes, and its data drives and spares are
//   unassigned again;
// - each array noted at the start that held no logical drive (a caller's plan) stays, and one that
//   a reading which failed part-way detached is put back under its parent, for the reading of the
//   tree that the failure asked for to find.
class PlannedArrays {
public:
    explicit PlannedArrays(const Core::DevicePtr &controller);

    // The arrays planned since the start that hold no logical drive yet.
    Core::DeviceList NewPlans() const;
    void TakeBack() const;

private:
    // An array that only the tree knew at the start, and where it hung.
    struct Plan {
        Core::DevicePtr array;
        Core::DevicePtr parent;
    };

    void removeNewPlans() const;
    void restorePlans() const;

    Core::DevicePtr controller_;
    Core::DeviceList arrays_;
    Core::DeviceList unassigned_;
    std::vector<Plan> plans_;
};

} // namespace Operations
