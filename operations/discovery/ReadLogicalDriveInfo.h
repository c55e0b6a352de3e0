#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Reads a logical drive's geometry, sizes, state and progress. Its work is not built yet.
class ReadLogicalDriveInfo : public PlaceholderOperation<OPERATION_READ_LOGICAL_DRIVE_INFO,
                                                         Core::DeviceOperation::KIND_READ, 7, Schema::LogicalDrive> {};

} // namespace Operations
