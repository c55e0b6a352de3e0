#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the external array controllers that a controller sees. Its work is not built yet.
class DiscoverExternalArrayController
    : public PlaceholderOperation<OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS, Core::DeviceOperation::KIND_DISCOVER,
                                  7, Schema::ArrayController> {};

} // namespace Operations
