#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Adds drives to an array. Its work is not built yet.
class WriteExpandArray
    : public PlaceholderOperation<OPERATION_WRITE_EXPAND_ARRAY, Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
