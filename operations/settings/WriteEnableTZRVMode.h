#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Turns a tape drive's TZRV mode on. Its work is not built yet.
class WriteEnableTZRVMode : public PlaceholderOperation<OPERATION_WRITE_ENABLE_TZRV_MODE,
                                                        Core::DeviceOperation::KIND_WRITE, 7, Schema::TapeDrive> {};

} // namespace Operations
