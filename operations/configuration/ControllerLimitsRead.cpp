/*
 * Looks below a device's controller for the mark that its limits were not read, and turns a find
 * into a refusal. Both functions share one search, so asking and refusing agree.
 */
#include "operations/configuration/ControllerLimitsRead.h"

#include "operations/configuration/RefusedRead.h"

#include "schema/FindController.h"

namespace Operations {

UnreadValueMark::Found UnreadControllerLimits(const Core::DevicePtr &device)
{
    const Core::DevicePtr marked =
        UnreadValueMark::FoundBelow(Schema::FindController(device), UnreadValueMark::kControllerLimits);
    if (marked.get() == nullptr)
        return {};
    return {UnreadValueMark::kControllerLimits, marked};
}

bool ControllerLimitsRead(const Core::DevicePtr &device, Core::OperationReturn &result)
{
    const UnreadValueMark::Found unread = UnreadControllerLimits(device);
    // An empty read ends the expression as true, before RefuseUnread can touch the result.
    return unread.read.empty() || RefuseUnread(unread.read, unread.device, result);
}

} // namespace Operations
