/*
 * Defines the 20-byte entry that error logs embed as an array element, together with the helper
 * that swaps its three multi-byte numbers. A log's own converter calls the helper once per entry,
 * so the entry is never converted separately from its log.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// One logged drive error, nested in the drive error logs.
struct _PHYSICAL_DRIVE_ERROR_LOG_ENTRY {
    uint8_t bErrorType;
    uint8_t bSCSIOperationCode;
    uint8_t bSCSIStatus;
    uint8_t bCAMStatus;
    uint8_t bSenseKey;
    uint8_t bQualifier;
    uint8_t bSenseCode;
    uint8_t bBlockValid;
    // Swapped regardless of what bBlockValid holds.
    Payload::DWord dwBlock;
    Payload::DWord dwReferenceTime;
    Payload::Word wAdditionalInformation;
    // Rounds the entry up from 18 to 20 bytes, which is also the distance between entries in a
    // log.
    uint8_t reserved[2];
};

// Logs depend on this size: in the parallel SCSI log, 20 entries of 20 bytes put dwReferenceTime
// at 8 + 400 = 408.
static_assert(sizeof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY) == 20);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, bErrorType) == 0);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, bSCSIOperationCode) == 1);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, bSCSIStatus) == 2);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, bCAMStatus) == 3);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, bSenseKey) == 4);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, bQualifier) == 5);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, bSenseCode) == 6);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, bBlockValid) == 7);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, dwBlock) == 8);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, dwReferenceTime) == 12);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, wAdditionalInformation) == 16);
static_assert(offsetof(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY, reserved) == 18);

// The drive error logs convert these numbers of every entry; the entry has no converter of its own.
inline void convertPhysicalDriveErrorLogEntryWords(_PHYSICAL_DRIVE_ERROR_LOG_ENTRY &record)
{
    // Takes a typed entry instead of a raw payload, so the caller does the stepping through the
    // table.
    Payload::convertLittleEndian(record.dwBlock);
    Payload::convertLittleEndian(record.dwReferenceTime);
    Payload::convertLittleEndian(record.wAdditionalInformation);
}
