#pragma once

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/OperationReturn.h"

#include <cstdint>

namespace Operations {

// Read, modify, write of one logical drive's configuration: senses it (0x50) through the device,
// lets the edit change a copy of the reply, extended areas included, and sets that copy back
// (0x51), every byte the edit leaves as sensed. A failed sense sends nothing more; both commands
// report into the result, and the answer is whether both succeeded.
template <class Device, class Edit>
bool editLogicalDriveConfiguration(Device &device, uint16_t driveNumber, Core::OperationReturn &result, Edit edit)
{
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(driveNumber, 0, 0);
    if (!runBmicCommand(sense, &device, result) || !result.IsSuccess())
        return false;
    Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> configuration = sense.payload();
    edit(configuration);
    SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait> set(driveNumber, configuration, 0, 0);
    return runBmicCommand(set, &device, result) && result.IsSuccess();
}

} // namespace Operations
