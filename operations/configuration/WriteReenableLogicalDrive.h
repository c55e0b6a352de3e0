#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Re-enables a failed logical drive. Its work is not built yet.
class WriteReenableLogicalDrive
    : public PlaceholderOperation<OPERATION_WRITE_REENABLE_LOGICAL_DRIVE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::LogicalDrive> {};

} // namespace Operations
