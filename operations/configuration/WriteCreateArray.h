#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Creates an array of chosen drives. Its work is not built yet.
class WriteCreateArray : public PlaceholderOperation<OPERATION_WRITE_CREATE_ARRAY, Core::DeviceOperation::KIND_WRITE, 7,
                                                     Schema::StorageSystem, Schema::ArrayController> {};

} // namespace Operations
