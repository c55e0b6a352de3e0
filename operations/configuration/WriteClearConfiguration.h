#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Deletes every array and logical drive. Its work is not built yet.
class WriteClearConfiguration
    : public PlaceholderOperation<OPERATION_WRITE_CLEAR_CONFIGURATION, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::StorageSystem, Schema::ArrayController> {};

} // namespace Operations
