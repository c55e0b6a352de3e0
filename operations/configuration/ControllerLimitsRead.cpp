#include "operations/configuration/ControllerLimitsRead.h"

#include "operations/common/UnreadValueMark.h"
#include "operations/configuration/RefusedRead.h"

#include "schema/FindController.h"

namespace Operations {

bool ControllerLimitsRead(const Core::DevicePtr &device, Core::OperationReturn &result)
{
    const Core::DevicePtr marked =
        UnreadValueMark::FoundBelow(Schema::FindController(device), UnreadValueMark::kControllerLimits);
    return marked.get() == nullptr || RefuseUnread(UnreadValueMark::kControllerLimits, marked, result);
}

} // namespace Operations
