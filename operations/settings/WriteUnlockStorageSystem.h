#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Unlocks the storage system. Its work is not built yet.
class WriteUnlockStorageSystem
    : public PlaceholderOperation<OPERATION_WRITE_UNLOCK_STORAGE_SYSTEM, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::StorageSystem> {};

} // namespace Operations
