#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Reads a physical drive's identity, status, location and counters. Its work is not built yet.
class ReadPhysicalDriveInfo : public PlaceholderOperation<OPERATION_READ_PHYSICAL_DRIVE_INFO,
                                                          Core::DeviceOperation::KIND_READ, 7, Schema::PhysicalDrive> {
};

} // namespace Operations
