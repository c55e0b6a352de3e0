#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets the process-wide capability mask. Its work is not built yet.
class WriteSetCapabilityMask : public PlaceholderOperation<OPERATION_WRITE_SET_CAPABILITY_MASK,
                                                           Core::DeviceOperation::KIND_WRITE, 7, Schema::ModRoot> {};

} // namespace Operations
