#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Renames an initiator's connection. Its work is not built yet.
class WriteManageConnectionName : public PlaceholderOperation<OPERATION_WRITE_MANAGE_CONNECTION_NAME,
                                                              Core::DeviceOperation::KIND_WRITE, 7, Schema::Initiator> {
};

} // namespace Operations
