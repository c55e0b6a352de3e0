/*
 * Describes a 1024-byte table of drive pairings purely as a layout, held in place by compile-time
 * checks.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// The partner of every drive of a mirrored logical drive; travels unconverted.
struct _MIRROR_DRIVE_PAIR_INFO {
    // 256 two-byte slots fill offsets 0 to 511, so an index has to stay below 256.
    Payload::Word pwPairedDrive[256];
    Payload::Word wOffsetToExtendedPairedDrive;
    Payload::Word wMaximumPhysicalDrivesPerLogicalUnit;
    Payload::DWord dwTotalStructureLength;
    Payload::DWord dwFixedStructureLength;
    // A field carved out of this space must shrink it by its own size, to keep 524 + 500 = 1024.
    uint8_t reserved[500];
};

static_assert(sizeof(_MIRROR_DRIVE_PAIR_INFO) == 1024);
static_assert(offsetof(_MIRROR_DRIVE_PAIR_INFO, pwPairedDrive) == 0);
static_assert(offsetof(_MIRROR_DRIVE_PAIR_INFO, wOffsetToExtendedPairedDrive) == 512);
static_assert(offsetof(_MIRROR_DRIVE_PAIR_INFO, wMaximumPhysicalDrivesPerLogicalUnit) == 514);
static_assert(offsetof(_MIRROR_DRIVE_PAIR_INFO, dwTotalStructureLength) == 516);
static_assert(offsetof(_MIRROR_DRIVE_PAIR_INFO, dwFixedStructureLength) == 520);
static_assert(offsetof(_MIRROR_DRIVE_PAIR_INFO, reserved) == 524);
