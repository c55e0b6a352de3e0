#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Closes the gaps between an array's logical drives. Its work is not built yet.
class WriteRemoveArrayGaps : public PlaceholderOperation<OPERATION_WRITE_REMOVE_ARRAY_GAPS,
                                                         Core::DeviceOperation::KIND_WRITE, 7, Schema::Array> {};

} // namespace Operations
