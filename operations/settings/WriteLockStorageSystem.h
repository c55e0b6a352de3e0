#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Locks the storage system. Its work is not built yet.
class WriteLockStorageSystem
    : public PlaceholderOperation<OPERATION_WRITE_LOCK_STORAGE_SYSTEM, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::StorageSystem> {};

} // namespace Operations
