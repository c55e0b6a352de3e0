#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Finds the storage enclosures behind a controller or in a storage system. Its work is not built yet.
class DiscoverStorageEnclosure
    : public PlaceholderOperation<OPERATION_DISCOVER_STORAGE_ENCLOSURES, Core::DeviceOperation::KIND_DISCOVER,
                                  7, Schema::ArrayController, Schema::StorageSystem> {};

} // namespace Operations
