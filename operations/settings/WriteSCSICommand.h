#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sends a caller's own SCSI write command. Its work is not built yet.
class WriteSCSICommand
    : public PlaceholderOperation<OPERATION_WRITE_SCSI_COMMAND, Core::DeviceOperation::KIND_WRITE, 7> {};

} // namespace Operations
