#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Blinks the drive lights of a device. Its work is not built yet.
class WriteDeviceBlink
    : public PlaceholderOperation<OPERATION_WRITE_DEVICE_BLINK, Core::DeviceOperation::KIND_WRITE, 7,
                                  Schema::ArrayController, Schema::Array, Schema::DriveCage, Schema::LogicalDrive,
                                  Schema::PhysicalDrive, Schema::StorageEnclosure, Schema::StorageSystem> {};

} // namespace Operations
