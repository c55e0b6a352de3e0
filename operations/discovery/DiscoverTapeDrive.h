#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the tape drives of a controller, a drive cage or a storage system. Its work is not built yet.
class DiscoverTapeDrive
    : public PlaceholderOperation<OPERATION_DISCOVER_TAPE_DRIVES, Core::DeviceOperation::KIND_DISCOVER, 7,
                                  Schema::ArrayController, Schema::DriveCage, Schema::StorageSystem> {};

} // namespace Operations
