#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the remote volumes that a controller sees. Its work is not built yet.
class DiscoverRemoteVolumes
    : public PlaceholderOperation<OPERATION_DISCOVER_REMOTE_VOLUMES, Core::DeviceOperation::KIND_DISCOVER, 7,
                                  Schema::ArrayController> {};

} // namespace Operations
