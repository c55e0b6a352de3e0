#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Reads an array's status, sizes and free space. Its work is not built yet.
class ReadArrayInfo
    : public PlaceholderOperation<OPERATION_READ_ARRAY_INFO, Core::DeviceOperation::KIND_READ, 7, Schema::Array> {};

} // namespace Operations
