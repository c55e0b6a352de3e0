#pragma once

#include "core/DevicePtr.h"
#include "core/OperationReturn.h"

#include "foundation/String.h"

#include <vector>

namespace Operations {

using DriveGroup = std::vector<Core::DevicePtr>;

// The steps of one pass of the automatic configuration of unassigned drives. Orders come from
// Common::sort, which exchanges equal neighbours: which of several equal drives ends up first, and
// so which becomes a spare or is left over, depends on it.

// The largest drives of the first interface that create array offers on the device, in the order
// of the sort by falling block count; empty when the device offers no drive for a new array.
DriveGroup SelectUnassignedDriveGroup(const Core::DevicePtr &controller, const Core::DevicePtr &device);

// The data drives and spares of a new array of the group: with spares asked for, more than two
// drives and a level other than RAID 0, the matching spares the controller already has (of the
// group's interface and at least its size), or else the group's first drive when the level can
// spare it; then data drives leave from the end until the level's count fits (RAID 1 two, RAID 10
// even, RAID 1E odd, RAID 5 at most fifteen). A drive left over stays unassigned for a later pass.
void SplitDataAndSpareDrives(const Core::DevicePtr &controller, const DriveGroup &group, const Common::string &raid,
                             const Common::string &assignSpare, DriveGroup &data, DriveGroup &spares);

// Performs create array on the device with the data drives and then, when there are spares,
// manage spares on the new array, which is read again first (as Rereads does). The first failure
// is the result; a new array that cannot be found or that does not offer manage spares is a plain
// failure.
Core::OperationReturn CreateArrayWithSpares(const Core::DevicePtr &device, const DriveGroup &data,
                                            const DriveGroup &spares);

// Whether the reading that follows a pass shows a drive of the pass out of the unassigned state:
// progress is measured against the reading the pass follows, where each of its drives was
// unassigned, so drives that another host freed meanwhile are more to do, not a pass that did
// nothing. Where every drive of the pass shows unassigned again, the controller's reading did not
// keep the plan: the result fails saying so and naming the first drive, and the tree is read again
// once the operation is over.
bool PassMadeProgress(const Core::DevicePtr &controller, const DriveGroup &data, Core::OperationReturn &result);

} // namespace Operations
