#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Changes the array accelerator of logical drives. Its work is not built yet.
class WriteManageArrayAccelerator
    : public PlaceholderOperation<OPERATION_WRITE_MANAGE_ARRAY_ACCELERATOR, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::StorageSystem, Schema::ArrayController> {};

} // namespace Operations
