#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Replaces the discovery mask of controller and storage-system names. Its work is not built yet.
class WriteAllowedControllerDiscovery
    : public PlaceholderOperation<OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::ModRoot> {};

} // namespace Operations
