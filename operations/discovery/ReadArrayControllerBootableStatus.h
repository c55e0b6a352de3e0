#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Tells whether a controller is the system's boot controller. Its work is not built yet.
class ReadArrayControllerBootableStatus
    : public PlaceholderOperation<OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS, Core::DeviceOperation::KIND_READ, 7,
                                  Schema::ArrayController> {};

} // namespace Operations
