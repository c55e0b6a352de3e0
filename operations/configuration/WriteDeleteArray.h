#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Deletes an array. Its work is not built yet.
class WriteDeleteArray
    : public PlaceholderOperation<OPERATION_WRITE_DELETE_ARRAY, Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
