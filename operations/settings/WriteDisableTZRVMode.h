#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Turns a tape drive's TZRV mode off. Its work is not built yet.
class WriteDisableTZRVMode : public PlaceholderOperation<OPERATION_WRITE_DISABLE_TZRV_MODE,
                                                         Core::DeviceOperation::KIND_WRITE, 7, Schema::TapeDrive> {};

} // namespace Operations
