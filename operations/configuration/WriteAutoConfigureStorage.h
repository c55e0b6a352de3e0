#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Configures the unassigned drives into arrays and logical drives on its own. Its work is not built yet.
class WriteAutoConfigureStorage
    : public PlaceholderOperation<OPERATION_WRITE_AUTO_CONFIGURE_STORAGE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::StorageSystem, Schema::ArrayController> {};

} // namespace Operations
