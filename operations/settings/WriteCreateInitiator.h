#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Adds an initiator to the server-name table. Its work is not built yet.
class WriteCreateInitiator : public PlaceholderOperation<OPERATION_WRITE_CREATE_INITIATOR,
                                                         Core::DeviceOperation::KIND_WRITE, 7, Schema::StorageSystem> {
};

} // namespace Operations
