#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the disk extents of a logical drive. Its work is not built yet.
class DiscoverDiskExtent : public PlaceholderOperation<OPERATION_DISCOVER_DISK_EXTENTS,
                                                       Core::DeviceOperation::KIND_DISCOVER, 7, Schema::LogicalDrive> {
};

} // namespace Operations
