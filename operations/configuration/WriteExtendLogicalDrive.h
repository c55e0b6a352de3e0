#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Extends a logical drive. Its work is not built yet.
class WriteExtendLogicalDrive
    : public PlaceholderOperation<OPERATION_WRITE_EXTEND_LOGICAL_DRIVE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::LogicalDrive> {};

} // namespace Operations
