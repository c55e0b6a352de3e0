#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Deletes a logical drive. Its work is not built yet.
class WriteDeleteLogicalDrive
    : public PlaceholderOperation<OPERATION_WRITE_DELETE_LOGICAL_DRIVE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::LogicalDrive> {};

} // namespace Operations
