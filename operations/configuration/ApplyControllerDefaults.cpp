/*
 * Walks a fixed table of operations and performs on one controller those it offers, each with
 * either the argument its row names or the defaults its capability completes. The check that every
 * logical drive is seen comes first, so a tree that hides one ends the run before anything is
 * performed. Each step's result replaces the one before it, and the loop stops at the first
 * failure.
 */
#include "operations/configuration/ApplyControllerDefaults.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/Vocabulary.h"

#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "core/Vocabulary.h"

namespace Operations {
namespace {

// An operation with a named value, or, without one, the defaults of its capability.
struct DefaultSetting {
    const char *operation;
    const char *argument;
    const char *value;
};

// Row order is the order of execution, so a row behind a failing one is not reached. A null
// argument selects the capability's defaults, and the row's value is then not read.
const DefaultSetting kDefaults[] = {
    {OPERATION_WRITE_SET_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE, nullptr, nullptr},
    {OPERATION_WRITE_SET_DRIVE_WRITE_CACHE, ATTR_NAME_DRIVE_WRITE_CACHE, ATTR_VALUE_DRIVE_WRITE_CACHE_DISABLED},
    {OPERATION_WRITE_MANAGE_KVZ_STATE, ATTR_NAME_KVZ_STATE, ATTR_VALUE_KVZ_STATE_DISABLED},
    {OPERATION_WRITE_MANAGE_CONTROLLER_PARAMETERS, nullptr, nullptr},
    {OPERATION_WRITE_MANAGE_ADVANCED_CONTROLLER_PARAMETERS, nullptr, nullptr},
    {OPERATION_WRITE_SET_SPARE_MODE, nullptr, nullptr},
};

} // namespace

Core::OperationReturn ApplyControllerDefaults(const Core::DevicePtr &controller)
{
    // Starting from success lets a controller that offers none of the operations still answer
    // success.
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Its last drive is known to go only when the tree shows every drive it holds.
    if (!EveryLogicalDriveSeen(controller, result))
        return result;
    for (const DefaultSetting &setting : kDefaults) {
        if (!controller->HasOperation(setting.operation))
            continue;
        const Core::DeviceOperationPtr operation = controller->GetOperation(setting.operation);
        if (setting.argument == nullptr)
            operation->CompleteArguments(controller);
        else
            operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, setting.argument,
                                   Core::AttributeValue(setting.value));
        result = controller->Perform(operation);
        if (!result.IsSuccess())
            break;
    }
    return result;
}

} // namespace Operations
