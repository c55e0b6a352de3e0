#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the logical drives of an array. Its work is not built yet.
class DiscoverLogicalDrive : public PlaceholderOperation<OPERATION_DISCOVER_LOGICAL_DRIVES,
                                                         Core::DeviceOperation::KIND_DISCOVER, 7, Schema::Array> {};

} // namespace Operations
