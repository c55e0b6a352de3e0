#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Names the storage system's box. Its work is not built yet.
class WriteManageBoxName : public PlaceholderOperation<OPERATION_WRITE_MANAGE_BOX_NAME,
                                                       Core::DeviceOperation::KIND_WRITE, 7, Schema::StorageSystem> {};

} // namespace Operations
