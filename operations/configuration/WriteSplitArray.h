#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Splits a mirrored array in two. Its work is not built yet.
class WriteSplitArray
    : public PlaceholderOperation<OPERATION_WRITE_SPLIT_ARRAY, Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
