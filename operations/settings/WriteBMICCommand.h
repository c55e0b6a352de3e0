#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sends a caller's own BMIC write command. Its work is not built yet.
class WriteBMICCommand
    : public PlaceholderOperation<OPERATION_WRITE_BMIC_COMMAND, Core::DeviceOperation::KIND_WRITE, 7> {};

} // namespace Operations
