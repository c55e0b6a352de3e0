#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Rebuilds the arrays of a storage system or a controller. Its work is not built yet.
class DiscoverArray : public PlaceholderOperation<OPERATION_DISCOVER_ARRAYS, Core::DeviceOperation::KIND_DISCOVER, 7,
                                                  Schema::StorageSystem, Schema::ArrayController> {};

} // namespace Operations
