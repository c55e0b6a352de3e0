#pragma once

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/OperationReturn.h"
#include "operations/configuration/ConfigurationWrite.h"

#include <cstdint>

namespace Operations {

// Read, modify, write of one logical drive's configuration: senses it (0x50) through the device,
// lets the edit change a copy of the reply, extended areas included, and sets that copy back
// (0x51), every byte the edit leaves as sensed, provided it still carries the drive's `keeps`
// blocks. A failed sense sends nothing more; both commands report into the result, and the answer
// is whether both succeeded.
template <class Device, class Edit>
bool editLogicalDriveConfiguration(Device &device, uint16_t driveNumber, uint64_t keeps, Core::OperationReturn &result,
                                   Edit edit)
{
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(driveNumber, 0, 0);
    if (!runBmicCommand(sense, &device, result) || !result.IsSuccess())
        return false;
    Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> configuration = sense.payload();
    edit(configuration);
    return ConfigurationWrite::Send(device, ConfigurationWrite::Kind::Set, driveNumber, configuration, keeps, result);
}

} // namespace Operations
