#pragma once

#include "commands/PhysicalDriveMap.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"

#include <cstdint>
#include <set>

class BMICDevice;

namespace Operations {

class ControllerView;

// What a configuration write planned from, compared with what the controller holds just before
// the write's first send (a ControllerView): another host may have deleted, re-made or changed a
// logical drive, taken a drive or made a logical drive on the array since the tree was read.
// - A logical drive the write changes or deletes is on the controller as the tree shows it: its
//   signature, drives, data offset, size, RAID level, and no spare the tree does not show.
// - Every logical drive the controller holds on the drives the write changes is one the tree
//   shows, as it shows it.
// - A drive laid into an array is in no logical drive and no spare map; a drive made a spare is
//   no data drive of any logical drive (a spare may serve several arrays).
// - A number the write gives a logical drive is free on the controller, or holds the tree's
//   logical drive there as the tree shows it.
// Where they differ nothing may be sent: the result fails (ATTR_VALUE_OPERATION_FAILURE_REASON_
// CONFIGURATION_CHANGED) saying what changed (ATTR_NAME_CHANGED_CONFIGURATION, as "logical drive
// 5: not on the controller") and naming the device of the tree (ATTR_NAME_CHANGED_DEVICE), and the
// tree is read again once the operation is over, so that the write asked again plans from the
// controller. A change landing after these reads and before the send is not seen.
class PlanCheck {
public:
    // Any device of the controller: the numbers the tree knows are those below its controller.
    explicit PlanCheck(const Core::DevicePtr &device);

    PlanCheck &Changes(const Core::DevicePtr &logicalDrive);
    // The drives of an array the write changes: the array's data drives and spares.
    PlanCheck &Around(const Core::DevicePtr &array);
    PlanCheck &Around(const DriveMap &drives);
    PlanCheck &LaysIn(const DriveMap &drives);
    PlanCheck &MakesSpares(const DriveMap &drives);
    PlanCheck &Gives(uint16_t number);

    // Reads the controller's view through the facet and compares; true when the controller holds
    // what the write planned from. Nothing is read when the result is a failure already.
    // The view read is left in `read` when given, for a write to send from what it compared.
    bool Holds(BMICDevice &facet, Core::OperationReturn &result, ControllerView *read = nullptr) const;

private:
    Core::DevicePtr controller_;
    Core::DeviceList changed_;
    PhysicalDriveMap around_;
    PhysicalDriveMap laidIn_;
    PhysicalDriveMap spares_;
    std::set<uint16_t> given_;
};

} // namespace Operations
