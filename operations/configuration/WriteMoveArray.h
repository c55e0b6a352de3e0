#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Moves an array to other drives. Its work is not built yet.
class WriteMoveArray
    : public PlaceholderOperation<OPERATION_WRITE_MOVE_ARRAY, Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
