/*
 * Maps a 256-byte inquiry page whose first 36 bytes are laid out like those of
 * _SCSI_STANDARD_INQUIRY_DATA.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The maker's inquiry page, nested in the special inquiry.
struct _SCSI_VELMOR_INQUIRY_DATA {
    uint8_t deviceInfo[8];
    char sVendorID[8];
    char sProductID[16];
    char sProductRevisionLevel[4];
    // Also spans the range that the standard data gives to its vendor bytes: 36 + 220 = 256.
    uint8_t reserved[220];
};

static_assert(sizeof(_SCSI_VELMOR_INQUIRY_DATA) == 256);
static_assert(offsetof(_SCSI_VELMOR_INQUIRY_DATA, deviceInfo) == 0);
static_assert(offsetof(_SCSI_VELMOR_INQUIRY_DATA, sVendorID) == 8);
static_assert(offsetof(_SCSI_VELMOR_INQUIRY_DATA, sProductID) == 16);
static_assert(offsetof(_SCSI_VELMOR_INQUIRY_DATA, sProductRevisionLevel) == 32);
static_assert(offsetof(_SCSI_VELMOR_INQUIRY_DATA, reserved) == 36);
