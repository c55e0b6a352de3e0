#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets the split read cache of the system ROM. Its work is not built yet.
class WriteSetSplitReadCache
    : public PlaceholderOperation<OPERATION_WRITE_SET_SPLIT_READCACHE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::ArrayController> {};

} // namespace Operations
