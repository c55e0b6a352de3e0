/*
 * Gives the layout of a 5464-byte statistics buffer: a 104-byte header of named numbers, then one
 * undivided byte area. The header carries the version, offsets and sizes that describe the data
 * behind it. The struct does not declare the volume and drive records as members, because their
 * arrangement is not the same for every version.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Performance statistics: a header, then volume and physical-drive records whose layout
// depends on the header's version (see convertPmsRecordByteOrder).
struct _PMS_RECORD {
    Payload::DWord dwSampleInterval;
    // Has to be in host order before it is used to choose a layout: on a big-endian host, the
    // unconverted bytes of version 1 would read as 0x01000000.
    Payload::DWord dwStructureVersion;
    Payload::DWord dwVolumeMask;
    Payload::DWord dwPercentBusy;
    Payload::DWord dwCommandListCount;
    Payload::DWord dwAvgCommandListLatency;
    Payload::DWord dwPercentActive;
    Payload::DWord dwLogicalRequestCount;
    Payload::DWord dwMaxOutstandingCmdLists;
    Payload::DWord dwAvgFreePhysicalRequests;
    Payload::DWord dwAvgFreeLogicalRequests;
    Payload::DWord dwAvgFreeTotalXbufSectors;
    Payload::DWord dwAvgFreeLargestXbufSectors;
    Payload::DWord dwAvgFreeProcessorRAM;
    Payload::DWord dwAvgLockedStripes;
    Payload::DWord dwAvgLockedStripesWaiting;
    Payload::DWord dwMaxDMAXferQueueDepth;
    Payload::DWord dwPercentTimeWaitingForDMA;
    Payload::DWord dwTotalStructureLength;
    // 19 four-byte numbers end at 76; these two 16-bit fields bring the next one to 80.
    Payload::Word wMaxLogicalDrivesSupported;
    Payload::Word wMaxPhysicalDrivesSupported;
    Payload::DWord dwOffsetToVolumeData;
    Payload::DWord dwOffsetToPhysicalData;
    Payload::DWord dwFixedFieldsLength;
    Payload::DWord dwAvgWriteCacheSectorsAvailable;
    Payload::DWord dwAvgDirtyCacheLines;
    // This field and the next are 16 bits wide, unlike the 32-bit offsets at 80 and 84, so a
    // converter must treat them as words.
    Payload::Word wSizeOfStructureVolumeData;
    Payload::Word wSizeOfStructurePhysicalData;
    // Covers offsets 104 to 5463. Despite its name, this is where the records after the header
    // lie, so it is not mere padding.
    uint8_t reserved1[5360];
};

// sizeof gives the whole buffer, not the header; the header alone is 5464 - 5360 = 104 bytes.
static_assert(sizeof(_PMS_RECORD) == 5464);
static_assert(offsetof(_PMS_RECORD, dwSampleInterval) == 0);
static_assert(offsetof(_PMS_RECORD, dwStructureVersion) == 4);
static_assert(offsetof(_PMS_RECORD, dwVolumeMask) == 8);
static_assert(offsetof(_PMS_RECORD, dwPercentBusy) == 12);
static_assert(offsetof(_PMS_RECORD, dwCommandListCount) == 16);
static_assert(offsetof(_PMS_RECORD, dwAvgCommandListLatency) == 20);
static_assert(offsetof(_PMS_RECORD, dwPercentActive) == 24);
static_assert(offsetof(_PMS_RECORD, dwLogicalRequestCount) == 28);
static_assert(offsetof(_PMS_RECORD, dwMaxOutstandingCmdLists) == 32);
static_assert(offsetof(_PMS_RECORD, dwAvgFreePhysicalRequests) == 36);
static_assert(offsetof(_PMS_RECORD, dwAvgFreeLogicalRequests) == 40);
static_assert(offsetof(_PMS_RECORD, dwAvgFreeTotalXbufSectors) == 44);
static_assert(offsetof(_PMS_RECORD, dwAvgFreeLargestXbufSectors) == 48);
static_assert(offsetof(_PMS_RECORD, dwAvgFreeProcessorRAM) == 52);
static_assert(offsetof(_PMS_RECORD, dwAvgLockedStripes) == 56);
static_assert(offsetof(_PMS_RECORD, dwAvgLockedStripesWaiting) == 60);
static_assert(offsetof(_PMS_RECORD, dwMaxDMAXferQueueDepth) == 64);
static_assert(offsetof(_PMS_RECORD, dwPercentTimeWaitingForDMA) == 68);
static_assert(offsetof(_PMS_RECORD, dwTotalStructureLength) == 72);
static_assert(offsetof(_PMS_RECORD, wMaxLogicalDrivesSupported) == 76);
static_assert(offsetof(_PMS_RECORD, wMaxPhysicalDrivesSupported) == 78);
static_assert(offsetof(_PMS_RECORD, dwOffsetToVolumeData) == 80);
static_assert(offsetof(_PMS_RECORD, dwOffsetToPhysicalData) == 84);
static_assert(offsetof(_PMS_RECORD, dwFixedFieldsLength) == 88);
static_assert(offsetof(_PMS_RECORD, dwAvgWriteCacheSectorsAvailable) == 92);
static_assert(offsetof(_PMS_RECORD, dwAvgDirtyCacheLines) == 96);
static_assert(offsetof(_PMS_RECORD, wSizeOfStructureVolumeData) == 100);
static_assert(offsetof(_PMS_RECORD, wSizeOfStructurePhysicalData) == 102);
// Marks the end of the named header fields; a field added before it moves this offset and must be
// taken out of the byte area.
static_assert(offsetof(_PMS_RECORD, reserved1) == 104);
