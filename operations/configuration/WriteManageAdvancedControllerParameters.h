#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Changes the advanced controller parameters. Its work is not built yet.
class WriteManageAdvancedControllerParameters
    : public PlaceholderOperation<OPERATION_WRITE_MANAGE_ADVANCED_CONTROLLER_PARAMETERS,
                                  Core::DeviceOperation::KIND_WRITE, 7, Schema::StorageSystem,
                                  Schema::ArrayController> {};

} // namespace Operations
