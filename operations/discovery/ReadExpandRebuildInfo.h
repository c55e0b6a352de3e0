#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Reads a logical drive's expand and rebuild progress, on request only. Its work is not built yet.
class ReadExpandRebuildInfo : public PlaceholderOperation<OPERATION_READ_EXPAND_REBUILD_INFO,
                                                          Core::DeviceOperation::KIND_READ, 0, Schema::LogicalDrive> {};

} // namespace Operations
