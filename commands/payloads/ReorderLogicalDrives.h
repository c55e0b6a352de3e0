/*
 * Lays out the 512-byte block that carries new unit numbers, one byte for each of 32 entries. No
 * converter accompanies it, so the words behind the byte table travel exactly as the caller stored
 * them.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// New unit numbers of the logical drives; travels unconverted.
struct _REORDER_LOGICAL_DRIVES {
    uint8_t pbUnitNumber[32];
    Payload::Word wOffsetToExtendedUnitNumber;
    Payload::Word wMaximumLogicalDevicesSupported;
    Payload::DWord dwTotalStructureLength;
    Payload::DWord dwFixedStructureLength;
    // Keeps the block at its full size: 44 + 468 = 512.
    uint8_t reserved[468];
};

static_assert(sizeof(_REORDER_LOGICAL_DRIVES) == 512);
static_assert(offsetof(_REORDER_LOGICAL_DRIVES, pbUnitNumber) == 0);
static_assert(offsetof(_REORDER_LOGICAL_DRIVES, wOffsetToExtendedUnitNumber) == 32);
static_assert(offsetof(_REORDER_LOGICAL_DRIVES, wMaximumLogicalDevicesSupported) == 34);
static_assert(offsetof(_REORDER_LOGICAL_DRIVES, dwTotalStructureLength) == 36);
static_assert(offsetof(_REORDER_LOGICAL_DRIVES, dwFixedStructureLength) == 40);
static_assert(offsetof(_REORDER_LOGICAL_DRIVES, reserved) == 44);
