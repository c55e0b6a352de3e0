#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Aligns an array's logical drives. Its work is not built yet.
class WriteAlignLogicalDrives : public PlaceholderOperation<OPERATION_WRITE_ALIGN_LOGICAL_DRIVES,
                                                            Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
