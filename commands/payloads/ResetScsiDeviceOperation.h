#pragma once

#include <cstddef>
#include <cstdint>

// Request to reset a device. No command of this library carries it.
struct _RESET_SCSI_DEVICE_OPERATION {
    uint8_t bSCSIBus;
    uint8_t bSCSIID;
    uint8_t reserved[510];
};

static_assert(sizeof(_RESET_SCSI_DEVICE_OPERATION) == 512);
static_assert(offsetof(_RESET_SCSI_DEVICE_OPERATION, bSCSIBus) == 0);
static_assert(offsetof(_RESET_SCSI_DEVICE_OPERATION, bSCSIID) == 1);
static_assert(offsetof(_RESET_SCSI_DEVICE_OPERATION, reserved) == 2);
