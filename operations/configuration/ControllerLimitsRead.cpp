#include "operations/configuration/ControllerLimitsRead.h"

#include "operations/common/UnreadValueMark.h"
#include "operations/configuration/RefusedRead.h"

#include "schema/FindController.h"

namespace Operations {

bool ControllerLimitsRead(const Core::DevicePtr &device, Core::OperationReturn &result)
{
    if (!UnreadValueMark::FoundBelow(Schema::FindController(device), UnreadValueMark::kControllerLimits))
        return true;
    return RefuseUnread(UnreadValueMark::kControllerLimits, result);
}

} // namespace Operations
