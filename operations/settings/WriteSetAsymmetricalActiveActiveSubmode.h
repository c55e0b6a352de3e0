#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets the redundant controllers' active-active submode. Its work is not built yet.
class WriteSetAsymmetricalActiveActiveSubmode
    : public PlaceholderOperation<OPERATION_WRITE_SET_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE,
                                  Core::DeviceOperation::KIND_WRITE, 7, Schema::StorageSystem> {};

} // namespace Operations
