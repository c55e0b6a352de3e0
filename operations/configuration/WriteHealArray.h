#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Replaces an array's failed drives. Its work is not built yet.
class WriteHealArray
    : public PlaceholderOperation<OPERATION_WRITE_HEAL_ARRAY, Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
