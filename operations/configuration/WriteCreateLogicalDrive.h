#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Creates a logical drive on an array. Its work is not built yet.
class WriteCreateLogicalDrive : public PlaceholderOperation<OPERATION_WRITE_CREATE_LOGICAL_DRIVE,
                                                            Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
