/*
 * Lays out one 320-byte volume record of the performance statistics, so that bytes received from
 * the controller can be read through named members. convertPmsRecordByteOrder reaches the same
 * bytes by numeric offset and not by these names, so a change here has to be matched there.
 * Records of structure versions below 110 lie only 64 or 96 bytes apart, so step from one to the
 * next by the reported stride, not by sizeof.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// One volume record of the performance statistics.
struct _PMS_VOLUME_DATA {
    Payload::DWord dwLogicalWrites;
    Payload::DWord dwLogicalReads;
    Payload::DWord dwAvgQueueDepth;
    Payload::DWord dwCacheHits;
    Payload::DWord dwCacheMisses;
    Payload::DWord dwReadAheadSectorCount;
    Payload::DWord dwSectorsRead;
    Payload::DWord dwSectorsWritten;
    // Below version 101 the counters end at 32 bytes, so the converter leaves this word and those
    // after it alone; version 101 extends them to 56.
    Payload::DWord dwUnalignedReads;
    Payload::DWord dwUnalignedWrites;
    Payload::DWord dwNonSeqReads;
    Payload::DWord dwNonSeqWrites;
    Payload::DWord dwAvgReadLatency;
    Payload::DWord dwAvgWriteLatency;
    Payload::DWord dwMaxReadRequestLatency;
    Payload::DWord dwMaxWriteRequestLatency;
    // Filled only from version 108 on, where the stride grows from 64 to 96; with a stride of 64
    // this offset is already the next volume's first byte.
    Payload::DWord dwPostedWrites;
    Payload::DWord dwFlushWriteRequests;
    Payload::DWord dwSectorsFlushed;
    Payload::DWord dwVolumeFlags;
    Payload::DWord dwFlushReadRequests;
    // Version 108 counts 84 bytes, which ends just before this word, so it is converted only from
    // version 110 on.
    Payload::DWord dwCoalescedRequests;
    uint8_t reserved1[8];
    // Four tables follow back to back, 12 + 12 + 16 + 16 words or 224 bytes, taking the record
    // from 96 to 320.
    Payload::DWord dwReadRequestCountsBySize[12];
    Payload::DWord dwWriteRequestCountsBySize[12];
    Payload::DWord dwReadRequestCountsByLBAZone[16];
    Payload::DWord dwWriteRequestCountsByLBAZone[16];
};

static_assert(sizeof(_PMS_VOLUME_DATA) == 320);
static_assert(offsetof(_PMS_VOLUME_DATA, dwLogicalWrites) == 0);
static_assert(offsetof(_PMS_VOLUME_DATA, dwLogicalReads) == 4);
static_assert(offsetof(_PMS_VOLUME_DATA, dwAvgQueueDepth) == 8);
static_assert(offsetof(_PMS_VOLUME_DATA, dwCacheHits) == 12);
static_assert(offsetof(_PMS_VOLUME_DATA, dwCacheMisses) == 16);
static_assert(offsetof(_PMS_VOLUME_DATA, dwReadAheadSectorCount) == 20);
static_assert(offsetof(_PMS_VOLUME_DATA, dwSectorsRead) == 24);
static_assert(offsetof(_PMS_VOLUME_DATA, dwSectorsWritten) == 28);
static_assert(offsetof(_PMS_VOLUME_DATA, dwUnalignedReads) == 32);
static_assert(offsetof(_PMS_VOLUME_DATA, dwUnalignedWrites) == 36);
static_assert(offsetof(_PMS_VOLUME_DATA, dwNonSeqReads) == 40);
static_assert(offsetof(_PMS_VOLUME_DATA, dwNonSeqWrites) == 44);
static_assert(offsetof(_PMS_VOLUME_DATA, dwAvgReadLatency) == 48);
static_assert(offsetof(_PMS_VOLUME_DATA, dwAvgWriteLatency) == 52);
static_assert(offsetof(_PMS_VOLUME_DATA, dwMaxReadRequestLatency) == 56);
static_assert(offsetof(_PMS_VOLUME_DATA, dwMaxWriteRequestLatency) == 60);
static_assert(offsetof(_PMS_VOLUME_DATA, dwPostedWrites) == 64);
static_assert(offsetof(_PMS_VOLUME_DATA, dwFlushWriteRequests) == 68);
static_assert(offsetof(_PMS_VOLUME_DATA, dwSectorsFlushed) == 72);
static_assert(offsetof(_PMS_VOLUME_DATA, dwVolumeFlags) == 76);
static_assert(offsetof(_PMS_VOLUME_DATA, dwFlushReadRequests) == 80);
static_assert(offsetof(_PMS_VOLUME_DATA, dwCoalescedRequests) == 84);
static_assert(offsetof(_PMS_VOLUME_DATA, reserved1) == 88);
static_assert(offsetof(_PMS_VOLUME_DATA, dwReadRequestCountsBySize) == 96);
static_assert(offsetof(_PMS_VOLUME_DATA, dwWriteRequestCountsBySize) == 144);
static_assert(offsetof(_PMS_VOLUME_DATA, dwReadRequestCountsByLBAZone) == 192);
static_assert(offsetof(_PMS_VOLUME_DATA, dwWriteRequestCountsByLBAZone) == 256);
