#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Configures unassigned physical drives. Its work is not built yet.
class WriteConfigureUnassignedPhysicalDrive
    : public PlaceholderOperation<OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE,
                                  Core::DeviceOperation::KIND_WRITE, 7, Schema::StorageSystem,
                                  Schema::ArrayController> {};

} // namespace Operations
