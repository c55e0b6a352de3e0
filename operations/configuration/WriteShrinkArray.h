#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Removes drives from an array. Its work is not built yet.
class WriteShrinkArray
    : public PlaceholderOperation<OPERATION_WRITE_SHRINK_ARRAY, Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
