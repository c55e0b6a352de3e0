#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Switches the controller's HBA mode. Its work is not built yet.
class WriteSetHBAMode : public PlaceholderOperation<OPERATION_WRITE_SET_HBA_MODE, Core::DeviceOperation::KIND_WRITE, 7,
                                                    Schema::ArrayController> {};

} // namespace Operations
