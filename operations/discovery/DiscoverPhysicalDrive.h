#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the physical drives of a controller, a drive cage or a storage system. Its work is not built yet.
class DiscoverPhysicalDrive
    : public PlaceholderOperation<OPERATION_DISCOVER_PHYSICAL_DRIVES, Core::DeviceOperation::KIND_DISCOVER, 7,
                                  Schema::ArrayController, Schema::DriveCage, Schema::StorageSystem> {};

} // namespace Operations
