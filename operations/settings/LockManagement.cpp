/*
 * Sends one lock or unlock request to the controller and turns an answer code into a lock-state
 * attribute. The two functions share no state: the code that the first returns is of the kind the
 * second looks up in its caller's list.
 */
#include "operations/settings/LockManagement.h"

#include "operations/settings/HostAccessVocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/WriteCommandTraits.h"
#include "core/AttributePublisher.h"

namespace Operations {

std::optional<uint32_t> requestLock(Schema::StorageSystem &system, uint32_t request, Core::OperationReturn &result)
{
    SenseControllerCommand<LockManagementTrait> lock(request, 0);
    lock.setOption2(1);
    // Both the runner's return value and the result it filled must be good before the payload is
    // read as an answer.
    if (!runBmicCommand(lock, &system, result) || !result.IsSuccess())
        return std::nullopt;
    return static_cast<uint32_t>(lock.payload()->dwLock);
}

void recordLockState(Schema::StorageSystem &system, uint32_t answer, std::initializer_list<LockAnswer> answers)
{
    // The first matching pair wins, so a duplicate code later in the list has no effect.
    for (const LockAnswer &each : answers) {
        if (each.code == answer) {
            Core::AttributePublisher::Publish(system, Core::Attribute(ATTR_NAME_LOCK_STATE, each.state));
            return;
        }
    }
}

} // namespace Operations
