#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets the primary or secondary boot volume. Its work is not built yet.
class WriteSetBootVolume
    : public PlaceholderOperation<OPERATION_WRITE_SET_BOOT_VOLUME, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::ArrayController, Schema::StorageSystem> {};

} // namespace Operations
