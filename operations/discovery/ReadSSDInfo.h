#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Reads the wear and usage logs of a solid-state drive. Its work is not built yet.
class ReadSSDInfo : public PlaceholderOperation<OPERATION_READ_EXTENDED_INFO, Core::DeviceOperation::KIND_READ, 7,
                                                Schema::PhysicalDrive, Schema::NonPellisArrayPhysicalDrive> {};

} // namespace Operations
