#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Turns the physical drives' write cache on and off. Its work is not built yet.
class WriteSetDriveWriteCache
    : public PlaceholderOperation<OPERATION_WRITE_SET_DRIVE_WRITE_CACHE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::StorageSystem, Schema::ArrayController> {};

} // namespace Operations
