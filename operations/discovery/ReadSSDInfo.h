#pragma once

#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/PlaceholderOperation.h"

namespace Operations {

// Reads the wear and usage logs of a solid-state drive. Its work is not built yet.
class ReadSSDInfo : public PlaceholderOperation<OPERATION_READ_EXTENDED_INFO, Core::DeviceOperation::KIND_READ, 7,
                                                Schema::PhysicalDrive, Schema::NonPellisArrayPhysicalDrive> {};

} // namespace Operations
