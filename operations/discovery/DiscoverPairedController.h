#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Finds a controller's redundant partner. Its work is not built yet.
class DiscoverPairedController
    : public PlaceholderOperation<OPERATION_DISCOVER_PAIRED_CONTROLLERS, Core::DeviceOperation::KIND_DISCOVER,
                                  7, Schema::ArrayController> {};

} // namespace Operations
