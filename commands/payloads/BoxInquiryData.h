/*
 * Lays out 36 bytes of inquiry data made up only of single bytes and characters, so the record
 * needs neither padding nor byte-order conversion.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Inquiry data of an enclosure as the controller keeps it.
struct _BOX_INQUIRY_DATA {
    uint8_t bPeripheralType;
    uint8_t bRMB;
    uint8_t bVersions;
    uint8_t bMisc;
    // In standard SCSI inquiry data this byte counts the bytes that follow it, which would be 31
    // for a record of exactly 36.
    uint8_t bAdditionalLength;
    uint8_t reserved[2];
    uint8_t bSupportBits;
    // The three texts fill fixed widths of 8, 16 and 4 bytes and need not end in a zero, so bound
    // each read by the array size.
    char sVendorID[8];
    char sProductID[16];
    char sProductRevision[4];
};

static_assert(sizeof(_BOX_INQUIRY_DATA) == 36);
static_assert(offsetof(_BOX_INQUIRY_DATA, bPeripheralType) == 0);
static_assert(offsetof(_BOX_INQUIRY_DATA, bRMB) == 1);
static_assert(offsetof(_BOX_INQUIRY_DATA, bVersions) == 2);
static_assert(offsetof(_BOX_INQUIRY_DATA, bMisc) == 3);
static_assert(offsetof(_BOX_INQUIRY_DATA, bAdditionalLength) == 4);
static_assert(offsetof(_BOX_INQUIRY_DATA, reserved) == 5);
static_assert(offsetof(_BOX_INQUIRY_DATA, bSupportBits) == 7);
static_assert(offsetof(_BOX_INQUIRY_DATA, sVendorID) == 8);
static_assert(offsetof(_BOX_INQUIRY_DATA, sProductID) == 16);
static_assert(offsetof(_BOX_INQUIRY_DATA, sProductRevision) == 32);
