#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets the boot device order of the system ROM. Its work is not built yet.
class WriteSetBootDevice : public PlaceholderOperation<OPERATION_WRITE_SET_BOOT_DEVICE,
                                                       Core::DeviceOperation::KIND_WRITE, 7, Schema::ModRoot> {};

} // namespace Operations
