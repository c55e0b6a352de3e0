#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets an initiator's host mode. Its work is not built yet.
class WriteManageHostMode : public PlaceholderOperation<OPERATION_WRITE_MANAGE_HOST_MODE,
                                                        Core::DeviceOperation::KIND_WRITE, 7, Schema::Initiator> {};

} // namespace Operations
