#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Brings an erased drive back into use. Its work is not built yet.
class WriteEnableErasedDrive
    : public PlaceholderOperation<OPERATION_WRITE_ENABLE_ERASED_DRIVE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::LogicalDrive, Schema::PhysicalDrive> {};

} // namespace Operations
