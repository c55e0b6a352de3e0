#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Finds the phys of an expander, a drive or an enclosure processor. Its work is not built yet.
class DiscoverPhy : public PlaceholderOperation<OPERATION_DISCOVER_PHYS, Core::DeviceOperation::KIND_DISCOVER, 7,
                                                Schema::Expander, Schema::PhysicalDrive, Schema::SEP> {};

} // namespace Operations
