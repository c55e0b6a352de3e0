#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Finds the enclosure processors behind a controller or in an enclosure. Its work is not built yet.
class DiscoverSEP
    : public PlaceholderOperation<OPERATION_DISCOVER_SEPS, Core::DeviceOperation::KIND_DISCOVER, 7,
                                  Schema::ArrayController, Schema::StorageEnclosure> {};

} // namespace Operations
