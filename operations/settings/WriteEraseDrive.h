#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Erases drives. Its work is not built yet.
class WriteEraseDrive
    : public PlaceholderOperation<OPERATION_WRITE_ERASE_DRIVE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::ArrayController, Schema::Array, Schema::LogicalDrive, Schema::PhysicalDrive> {
};

} // namespace Operations
