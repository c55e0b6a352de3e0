#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Makes the controller the first of the boot order. Its work is not built yet.
class WriteSetBootController
    : public PlaceholderOperation<OPERATION_WRITE_SET_BOOT_CONTROLLER, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::ArrayController> {};

} // namespace Operations
