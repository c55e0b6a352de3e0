#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the parity groups of a logical drive. Its work is not built yet.
class DiscoverParityGroup : public PlaceholderOperation<OPERATION_DISCOVER_PARITY_GROUPS,
                                                        Core::DeviceOperation::KIND_DISCOVER, 7, Schema::LogicalDrive> {
};

} // namespace Operations
