#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Reenumerates the device it is performed on. Its work is not built yet.
class WriteStorageReenumerate
    : public PlaceholderOperation<OPERATION_WRITE_REENUMERATE, Core::DeviceOperation::KIND_WRITE, 7> {};

} // namespace Operations
