#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Disables the redundant partner controller. Its work is not built yet.
class WriteDisableOtherController
    : public PlaceholderOperation<OPERATION_WRITE_DISABLE_OTHER_CONTROLLER, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::ArrayController> {};

} // namespace Operations
