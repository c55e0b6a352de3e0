#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Joins a split mirror back into its array. Its work is not built yet.
class WriteJoinArray
    : public PlaceholderOperation<OPERATION_WRITE_JOIN_ARRAY, Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
