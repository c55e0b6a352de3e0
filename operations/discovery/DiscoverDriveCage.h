#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the drive cages of an enclosure. Its work is not built yet.
class DiscoverDriveCage
    : public PlaceholderOperation<OPERATION_DISCOVER_DRIVE_CAGES, Core::DeviceOperation::KIND_DISCOVER, 7,
                                  Schema::StorageEnclosure> {};

} // namespace Operations
