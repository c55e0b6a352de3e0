#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Grants and revokes logical-drive access of initiators. Its work is not built yet.
class WriteManageKVZACL : public PlaceholderOperation<OPERATION_WRITE_MANAGE_KVZ_ACL, Core::DeviceOperation::KIND_WRITE,
                                                      7, Schema::StorageSystem, Schema::LogicalDrive> {};

} // namespace Operations
