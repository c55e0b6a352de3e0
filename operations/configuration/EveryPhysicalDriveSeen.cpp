#include "operations/configuration/EveryPhysicalDriveSeen.h"

#include "operations/common/UnreadValueMark.h"
#include "operations/configuration/RefusedRead.h"

#include "schema/FindController.h"

namespace Operations {

bool EveryPhysicalDriveSeen(const Core::DevicePtr &device, Core::OperationReturn &result)
{
    const Core::DevicePtr controller = Schema::FindController(device);
    if (!UnreadValueMark::FoundBelow(controller, UnreadValueMark::kPhysicalDrives))
        return true;
    return RefuseUnread(UnreadValueMark::kPhysicalDrives, result);
}

} // namespace Operations
