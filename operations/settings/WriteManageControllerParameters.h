#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Changes the cache ratio, priorities, POST time-out and surface analysis. Its work is not built yet.
class WriteManageControllerParameters
    : public PlaceholderOperation<OPERATION_WRITE_MANAGE_CONTROLLER_PARAMETERS, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::StorageSystem, Schema::ArrayController> {};

} // namespace Operations
