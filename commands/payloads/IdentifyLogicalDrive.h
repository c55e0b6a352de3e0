/*
 * Describes a 512-byte identity record for a logical drive and adjusts the byte order of its
 * numbers in place. The geometry table is embedded by value, so its words are handled by the
 * helper that comes with that table while the record's own numbers are converted here.
 */
#pragma once

#include "commands/payloads/DriveParamTable.h"
#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// A logical drive's identity.
struct _IDENTIFY_LOGICAL_DRIVE {
    Payload::Word wBlockSize;
    // Starts at offset 2, directly behind a word, so it needs a four-byte type without alignment
    // padding.
    Payload::DWord dwBlocksOnVolume;
    // Takes 16 bytes, offsets 6 to 21.
    _DRIVE_PARAM_TABLE logicalDriveParamTable;
    uint8_t bFaultToleranceMode;
    uint8_t reserved3;
    uint8_t bBIOSDisableFlag;
    uint8_t reserved2;
    Payload::DWord dwVolumeIdentifier;
    char sVolumeLabel[64];
    Payload::QWord qwBigBlocksInLogicalDrive;
    uint8_t bPage83Identifier[16];
    uint8_t reserved1[394];
};

static_assert(sizeof(_IDENTIFY_LOGICAL_DRIVE) == 512);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, wBlockSize) == 0);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, dwBlocksOnVolume) == 2);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, logicalDriveParamTable) == 6);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, bFaultToleranceMode) == 22);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, reserved3) == 23);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, bBIOSDisableFlag) == 24);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, reserved2) == 25);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, dwVolumeIdentifier) == 26);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, sVolumeLabel) == 30);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, qwBigBlocksInLogicalDrive) == 94);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, bPage83Identifier) == 102);
static_assert(offsetof(_IDENTIFY_LOGICAL_DRIVE, reserved1) == 118);

// The buffer must be non-null and hold all 512 bytes, since fields are reached by fixed offset
// without a length check.
inline void convertIdentifyLogicalDriveByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_IDENTIFY_LOGICAL_DRIVE *>(payload);
    Payload::convertLittleEndian(record.wBlockSize);
    Payload::convertLittleEndian(record.dwBlocksOnVolume);
    // Reaches the four words nested in the table, which the calls around it do not touch.
    convertDriveParamTableWords(record.logicalDriveParamTable);
    Payload::convertLittleEndian(record.dwVolumeIdentifier);
    Payload::convertLittleEndian(record.qwBigBlocksInLogicalDrive);
}
