#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Adds and removes an array's spare drives. Its work is not built yet.
class WriteManageSpareDrive : public PlaceholderOperation<OPERATION_WRITE_MANAGE_SPARE_DRIVE,
                                                          Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
