#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the drives behind a controller of another family. Its work is not built yet.
class DiscoverNonPellisArrayPhysicalDrive
    : public PlaceholderOperation<OPERATION_DISCOVER_NON_PELLISARRAY_PHYSICAL_DRIVES,
                                  Core::DeviceOperation::KIND_DISCOVER, 7, Schema::NonPellisArrayController> {};

} // namespace Operations
