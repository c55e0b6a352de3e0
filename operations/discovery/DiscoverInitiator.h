#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the initiators that a storage system knows. Its work is not built yet.
class DiscoverInitiator : public PlaceholderOperation<OPERATION_DISCOVER_INITIATORS,
                                                      Core::DeviceOperation::KIND_DISCOVER, 7, Schema::StorageSystem> {
};

} // namespace Operations
