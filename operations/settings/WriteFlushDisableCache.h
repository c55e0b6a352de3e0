#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Flushes and disables the controller cache. Its work is not built yet.
class WriteFlushDisableCache
    : public PlaceholderOperation<OPERATION_WRITE_FLUSH_DISABLE_CACHE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::ArrayController> {};

} // namespace Operations
