/*
 * Maps 256 bytes of inquiry data through byte arrays alone, so the layout has no padding and needs
 * no conversion.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Standard inquiry data, nested in the special inquiry. `deviceInfo` names no record.
struct _SCSI_STANDARD_INQUIRY_DATA {
    uint8_t deviceInfo[8];
    // The three text fields touch each other, 8 + 16 + 4 bytes from offset 8 to 36; an unbounded
    // string read of this one can run on into the product.
    char sVendorID[8];
    char sProductID[16];
    char sProductRevisionLevel[4];
    uint8_t bVendorSpecific1[8];
    uint8_t bVendorSpecific2[12];
    uint8_t reserved[200];
};

static_assert(sizeof(_SCSI_STANDARD_INQUIRY_DATA) == 256);
static_assert(offsetof(_SCSI_STANDARD_INQUIRY_DATA, deviceInfo) == 0);
static_assert(offsetof(_SCSI_STANDARD_INQUIRY_DATA, sVendorID) == 8);
static_assert(offsetof(_SCSI_STANDARD_INQUIRY_DATA, sProductID) == 16);
static_assert(offsetof(_SCSI_STANDARD_INQUIRY_DATA, sProductRevisionLevel) == 32);
static_assert(offsetof(_SCSI_STANDARD_INQUIRY_DATA, bVendorSpecific1) == 36);
static_assert(offsetof(_SCSI_STANDARD_INQUIRY_DATA, bVendorSpecific2) == 44);
static_assert(offsetof(_SCSI_STANDARD_INQUIRY_DATA, reserved) == 56);
