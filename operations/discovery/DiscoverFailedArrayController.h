#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Finds the array controllers that the library reports as failed. Its work is not built yet.
class DiscoverFailedArrayController
    : public PlaceholderOperation<OPERATION_DISCOVER_FAILED_ARRAY_CONTROLLERS,
                                  Core::DeviceOperation::KIND_DISCOVER, 7, Schema::ModRoot> {};

} // namespace Operations
