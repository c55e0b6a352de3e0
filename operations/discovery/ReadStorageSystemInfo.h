#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Reads a storage system's counts, names, redundancy and paths. Its work is not built yet.
class ReadStorageSystemInfo : public PlaceholderOperation<OPERATION_READ_STORAGE_SYSTEM_INFO,
                                                          Core::DeviceOperation::KIND_READ, 7, Schema::StorageSystem> {
};

} // namespace Operations
