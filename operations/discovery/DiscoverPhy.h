#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Finds the phys of an expander, a drive or an enclosure processor. Its work is not built yet.
class DiscoverPhy : public PlaceholderOperation<OPERATION_DISCOVER_PHYS, Core::DeviceOperation::KIND_DISCOVER, 7,
                                                Schema::Expander, Schema::PhysicalDrive, Schema::SEP> {};

} // namespace Operations
