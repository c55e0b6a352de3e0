#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Turns access control on and off. Its work is not built yet.
class WriteManageKVZState : public PlaceholderOperation<OPERATION_WRITE_MANAGE_KVZ_STATE,
                                                        Core::DeviceOperation::KIND_WRITE, 7, Schema::StorageSystem> {};

} // namespace Operations
