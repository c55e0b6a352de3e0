/*
 * Searches the tree from the device's controller for marks that discovery left on failed reads,
 * one kind of read at a time, and refuses the write at the first mark found.
 */
#include "operations/configuration/EveryPhysicalDriveSeen.h"

#include "operations/common/UnreadValueMark.h"
#include "operations/configuration/RefusedRead.h"

#include "schema/FindController.h"

namespace Operations {

bool EveryPhysicalDriveSeen(const Core::DevicePtr &device, Core::OperationReturn &result)
{
    const Core::DevicePtr controller = Schema::FindController(device);
    // The list order decides which read is named: with both the controller limits and the drive
    // cages marked, the refusal names the limits.
    for (const char *read : {UnreadValueMark::kController, UnreadValueMark::kControllerLimits,
                             UnreadValueMark::kLogicalDrives, UnreadValueMark::kStorageEnclosures,
                             UnreadValueMark::kDriveCages, UnreadValueMark::kPhysicalDrives}) {
        if (const Core::DevicePtr marked = UnreadValueMark::FoundBelow(controller, read); marked.get() != nullptr)
            return RefuseUnread(read, marked, result);
    }
    return true;
}

} // namespace Operations
