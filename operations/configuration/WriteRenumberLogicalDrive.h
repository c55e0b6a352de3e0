#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Renumbers a logical drive. Its work is not built yet.
class WriteRenumberLogicalDrive
    : public PlaceholderOperation<OPERATION_WRITE_REORDER_LOGICAL_DRIVE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::LogicalDrive> {};

} // namespace Operations
