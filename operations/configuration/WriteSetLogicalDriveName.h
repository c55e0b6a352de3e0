#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Names a logical drive. Its work is not built yet.
class WriteSetLogicalDriveName
    : public PlaceholderOperation<OPERATION_WRITE_SET_LOGICAL_DRIVE_NAME, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::LogicalDrive> {};

} // namespace Operations
