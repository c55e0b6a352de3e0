/*
 * Maps a 256-byte page made of a four-byte header, a serial number and reserved space; its members
 * are single bytes, so byte order does not matter.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The device-information page, nested in the special inquiry.
struct _SCSI_DEVICE_INFORMATION {
    uint8_t bDeviceType;
    uint8_t bPageCode;
    uint8_t reserved2;
    uint8_t bPageLength;
    // Fixed width with no guaranteed terminator, so bound reads at 64 bytes.
    char sSerialNumber[64];
    uint8_t reserved1[188];
};

static_assert(sizeof(_SCSI_DEVICE_INFORMATION) == 256);
static_assert(offsetof(_SCSI_DEVICE_INFORMATION, bDeviceType) == 0);
static_assert(offsetof(_SCSI_DEVICE_INFORMATION, bPageCode) == 1);
static_assert(offsetof(_SCSI_DEVICE_INFORMATION, reserved2) == 2);
static_assert(offsetof(_SCSI_DEVICE_INFORMATION, bPageLength) == 3);
static_assert(offsetof(_SCSI_DEVICE_INFORMATION, sSerialNumber) == 4);
static_assert(offsetof(_SCSI_DEVICE_INFORMATION, reserved1) == 68);
