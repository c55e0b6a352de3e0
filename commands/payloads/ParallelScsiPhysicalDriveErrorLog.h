/*
 * Describes a 512-byte error log with a short header and a fixed table of entries, and converts
 * its numbers in place. The header and the trailing time are swapped here, while each entry is
 * handed to the helper that belongs to the entry type.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/PhysicalDriveErrorLogEntry.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Error log of a parallel SCSI drive: 20 entries.
struct _PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG {
    uint8_t bEntrySize;
    // Starts at the odd offset 1, which is possible only because the type needs no alignment.
    Payload::Word wEntryCount;
    uint8_t bNextEntryOffset;
    Payload::DWord dwErrorsLogged;
    // 20 entries of 20 bytes fill offsets 8 to 407.
    _PHYSICAL_DRIVE_ERROR_LOG_ENTRY PhysicalDriveErrorLogEntries[20];
    Payload::DWord dwReferenceTime;
    uint8_t reserved[100];
};

static_assert(sizeof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG) == 512);
static_assert(offsetof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, bEntrySize) == 0);
static_assert(offsetof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, wEntryCount) == 1);
static_assert(offsetof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, bNextEntryOffset) == 3);
static_assert(offsetof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, dwErrorsLogged) == 4);
static_assert(offsetof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, PhysicalDriveErrorLogEntries) == 8);
static_assert(offsetof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, dwReferenceTime) == 408);
static_assert(offsetof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, reserved) == 412);

inline void convertParallelScsiPhysicalDriveErrorLogByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG *>(payload);
    Payload::convertLittleEndian(record.wEntryCount);
    Payload::convertLittleEndian(record.dwErrorsLogged);
    // Covers all 20 slots whatever wEntryCount says, so the count's byte order does not matter to
    // the loop. The reference makes the swap reach the buffer.
    for (auto &entry : record.PhysicalDriveErrorLogEntries) {
        convertPhysicalDriveErrorLogEntryWords(entry);
    }
    Payload::convertLittleEndian(record.dwReferenceTime);
}
