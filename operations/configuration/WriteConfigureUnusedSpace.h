#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Configures an array's unused space. Its work is not built yet.
class WriteConfigureUnusedSpace : public PlaceholderOperation<OPERATION_WRITE_CONFIGURE_UNUSED_SPACE,
                                                              Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
