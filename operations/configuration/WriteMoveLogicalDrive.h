#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Moves a logical drive to another array. Its work is not built yet.
class WriteMoveLogicalDrive : public PlaceholderOperation<OPERATION_WRITE_MOVE_LOGICAL_DRIVE,
                                                          Core::DeviceOperation::KIND_WRITE, 7, Schema::LogicalDrive> {
};

} // namespace Operations
