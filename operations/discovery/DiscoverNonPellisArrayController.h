#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Finds the controllers of other families. Its work is not built yet.
class DiscoverNonPellisArrayController
    : public PlaceholderOperation<OPERATION_DISCOVER_NON_PELLISARRAY_CONTROLLERS,
                                  Core::DeviceOperation::KIND_DISCOVER, 7, Schema::ModRoot> {};

} // namespace Operations
