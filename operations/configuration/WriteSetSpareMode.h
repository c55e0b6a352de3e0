#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets the controller's spare activation mode. Its work is not built yet.
class WriteSetSpareMode : public PlaceholderOperation<OPERATION_WRITE_SET_SPARE_MODE, Core::DeviceOperation::KIND_WRITE,
                                                      7, Schema::ArrayController> {};

} // namespace Operations
