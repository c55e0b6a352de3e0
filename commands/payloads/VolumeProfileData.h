/*
 * Lays out the 1740-byte profile record of one volume: a date, then seven parallel arrays of 24
 * 64-bit counters each, then reserved bytes. Each array takes 24 * 8 = 192 bytes, so the counters
 * end at 4 + 7 * 192 = 1348.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Profile counters of a volume.
struct _VOLUME_PROFILE_DATA {
    Payload::DWord dwDate;
    // Begins at offset 4. A plain uint64_t would normally be aligned to 8 and move all seven
    // arrays.
    Payload::QWord qwReadRequest[24];
    Payload::QWord qwWriteRequest[24];
    Payload::QWord qwBlocksRead[24];
    Payload::QWord qwBlocksWritten[24];
    Payload::QWord qwCacheHits[24];
    Payload::QWord qwFlushRequest[24];
    Payload::QWord qwPostedWriteByPass[24];
    uint8_t reserved[392];
};

static_assert(sizeof(_VOLUME_PROFILE_DATA) == 1740);
static_assert(offsetof(_VOLUME_PROFILE_DATA, dwDate) == 0);
static_assert(offsetof(_VOLUME_PROFILE_DATA, qwReadRequest) == 4);
static_assert(offsetof(_VOLUME_PROFILE_DATA, qwWriteRequest) == 196);
static_assert(offsetof(_VOLUME_PROFILE_DATA, qwBlocksRead) == 388);
static_assert(offsetof(_VOLUME_PROFILE_DATA, qwBlocksWritten) == 580);
static_assert(offsetof(_VOLUME_PROFILE_DATA, qwCacheHits) == 772);
static_assert(offsetof(_VOLUME_PROFILE_DATA, qwFlushRequest) == 964);
static_assert(offsetof(_VOLUME_PROFILE_DATA, qwPostedWriteByPass) == 1156);
static_assert(offsetof(_VOLUME_PROFILE_DATA, reserved) == 1348);
