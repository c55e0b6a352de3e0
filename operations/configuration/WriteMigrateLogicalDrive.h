#pragma once

#include "operations/configuration/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Migrates a logical drive's RAID level and stripe size. Its work is not built yet.
class WriteMigrateLogicalDrive
    : public PlaceholderOperation<OPERATION_WRITE_MIGRATE_LOGICAL_DRIVE, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::LogicalDrive> {};

} // namespace Operations
