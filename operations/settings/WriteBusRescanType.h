#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Switches the controller rescans of reads and configuration writes. Its work is not built yet.
class WriteBusRescanType : public PlaceholderOperation<OPERATION_WRITE_BUS_RESCAN_TYPE,
                                                       Core::DeviceOperation::KIND_WRITE, 7, Schema::ModRoot> {};

} // namespace Operations
