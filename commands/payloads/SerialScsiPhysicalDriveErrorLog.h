/*
 * Lays out a 1536-byte drive error log and converts it in place between little-endian and host
 * order, handing each log entry to the entry type's own converter.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/PhysicalDriveErrorLogEntry.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Error log of a serial-attached drive: 64 entries.
struct _SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG {
    uint8_t bEntrySize;
    // Sits at the odd offset 1, directly behind a single byte, which only a type of alignment 1
    // allows.
    Payload::Word wEntryCount;
    uint8_t bNextEntryOffset;
    Payload::DWord dwErrorsLogged;
    _PHYSICAL_DRIVE_ERROR_LOG_ENTRY PhysicalDriveErrorLogEntries[64];
    Payload::DWord dwReferenceTime;
    uint8_t reserved[244];
};

// This also pins the size of an entry: the array runs from 8 to 1288, so each of the 64 entries
// takes 1280 / 64 = 20 bytes.
static_assert(sizeof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG) == 1536);
static_assert(offsetof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, bEntrySize) == 0);
static_assert(offsetof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, wEntryCount) == 1);
static_assert(offsetof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, bNextEntryOffset) == 3);
static_assert(offsetof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, dwErrorsLogged) == 4);
static_assert(offsetof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, PhysicalDriveErrorLogEntries) == 8);
static_assert(offsetof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, dwReferenceTime) == 1288);
static_assert(offsetof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, reserved) == 1292);

inline void convertSerialScsiPhysicalDriveErrorLogByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG *>(payload);
    Payload::convertLittleEndian(record.wEntryCount);
    Payload::convertLittleEndian(record.dwErrorsLogged);
    // Walks all 64 slots whatever wEntryCount says, so the loop cannot run past the array on a bad
    // count, and the result does not depend on whether the count was converted first.
    for (auto &entry : record.PhysicalDriveErrorLogEntries) {
        convertPhysicalDriveErrorLogEntryWords(entry);
    }
    Payload::convertLittleEndian(record.dwReferenceTime);
}
