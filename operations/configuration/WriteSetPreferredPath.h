#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets a logical drive's preferred controller. Its work is not built yet.
class WriteSetPreferredPath : public PlaceholderOperation<OPERATION_WRITE_SET_PREFERRED_PATH,
                                                          Core::DeviceOperation::KIND_WRITE, 7, Schema::LogicalDrive> {
};

} // namespace Operations
