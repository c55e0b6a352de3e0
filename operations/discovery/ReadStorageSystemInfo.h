#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Reads a storage system's counts, names, redundancy and paths. Its work is not built yet.
class ReadStorageSystemInfo : public PlaceholderOperation<OPERATION_READ_STORAGE_SYSTEM_INFO,
                                                          Core::DeviceOperation::KIND_READ, 7, Schema::StorageSystem> {
};

} // namespace Operations
