#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Sets an enclosure processor's configuration mode. Its work is not built yet.
class WriteSetSEPConfigurationMode : public PlaceholderOperation<OPERATION_WRITE_SET_SEP_CONFIGURATION_MODE,
                                                                 Core::DeviceOperation::KIND_WRITE, 7, Schema::SEP> {};

} // namespace Operations
