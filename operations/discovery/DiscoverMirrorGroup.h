#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the mirror groups of a logical drive. Its work is not built yet.
class DiscoverMirrorGroup : public PlaceholderOperation<OPERATION_DISCOVER_MIRROR_GROUPS,
                                                        Core::DeviceOperation::KIND_DISCOVER, 7, Schema::LogicalDrive> {
};

} // namespace Operations
