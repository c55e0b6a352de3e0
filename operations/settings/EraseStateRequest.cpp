#include "operations/settings/EraseStateRequest.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/Vocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/NamedDrives.h"

namespace Operations {
namespace {

// The entry that stops a running erase, and that returns an erased drive to use.
constexpr uint16_t kEraseControl = 0x0002;

} // namespace

bool sendEraseEntry(BMICDevice &facet, const EraseEntry &entry, Core::OperationReturn &result)
{
    SenseControllerCommand<SenseDriveEraseProgressTrait> sense(0, 0);
    // The arrays' lengths follow from the controller alone: a drive without an entry is known
    // before anything is sent.
    const uint32_t entries = entry.physical ? PhysicalDriveEraseStates(facet, sense.payload()).BitCount()
                                            : LogicalDriveEraseStates(facet, sense.payload()).BitCount();
    if (entry.number >= entries) {
        result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_FEATURE_UNSUPPORTED);
        return false;
    }
    if (!runBmicCommand(sense, &facet, result) || !result.IsSuccess())
        return false;
    PhysicalDriveEraseStates physical(facet, sense.payload());
    LogicalDriveEraseStates logical(facet, sense.payload());
    physical.Clear();
    logical.Clear();
    if (entry.physical)
        physical.Set(entry.number, entry.value);
    else
        logical.Set(entry.number, entry.value);
    physical.Store(sense.payload());
    logical.Store(sense.payload());
    SetControllerCommand<EraseDriveTrait> set(sense.payload(), 0, 0);
    return runBmicCommand(set, &facet, result);
}

Core::OperationReturn ControlDriveErase(BMICDevice &facet, bool physical, uint16_t number)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    sendEraseEntry(facet, {physical, number, kEraseControl}, result);
    return result;
}

} // namespace Operations
