/*
 * Gives the layout of one 52-byte per-drive statistics record, with seven 32-bit numbers followed
 * by filler.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// One physical-drive record of the performance statistics.
struct _PMS_PHYSICAL_DATA {
    Payload::DWord dwReadRequests;
    Payload::DWord dwWriteRequests;
    Payload::DWord dwMaxQueueDepth;
    Payload::DWord dwAvgRequestLatency;
    Payload::DWord dwMaxRequestLatency;
    Payload::DWord dwMaxWaitTimeBetweenCompletions;
    Payload::DWord dwPhysicalFlags;
    // Seven numbers take 28 bytes, and 28 + 24 = 52.
    uint8_t reserved1[24];
};

// This size is the step between elements in an array of this type: element 2 starts at byte 104.
// Changing it would shift every element after the first.
static_assert(sizeof(_PMS_PHYSICAL_DATA) == 52);
static_assert(offsetof(_PMS_PHYSICAL_DATA, dwReadRequests) == 0);
static_assert(offsetof(_PMS_PHYSICAL_DATA, dwWriteRequests) == 4);
static_assert(offsetof(_PMS_PHYSICAL_DATA, dwMaxQueueDepth) == 8);
static_assert(offsetof(_PMS_PHYSICAL_DATA, dwAvgRequestLatency) == 12);
static_assert(offsetof(_PMS_PHYSICAL_DATA, dwMaxRequestLatency) == 16);
static_assert(offsetof(_PMS_PHYSICAL_DATA, dwMaxWaitTimeBetweenCompletions) == 20);
static_assert(offsetof(_PMS_PHYSICAL_DATA, dwPhysicalFlags) == 24);
static_assert(offsetof(_PMS_PHYSICAL_DATA, reserved1) == 28);
