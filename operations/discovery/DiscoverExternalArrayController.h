#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Finds the external array controllers that a controller sees. Its work is not built yet.
class DiscoverExternalArrayController
    : public PlaceholderOperation<OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS, Core::DeviceOperation::KIND_DISCOVER,
                                  7, Schema::ArrayController> {};

} // namespace Operations
