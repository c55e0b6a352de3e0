#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Stops a drive erase. Its work is not built yet.
class WriteStopDriveErase
    : public PlaceholderOperation<OPERATION_WRITE_STOP_DRIVE_ERASE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::LogicalDrive, Schema::PhysicalDrive> {};

} // namespace Operations
