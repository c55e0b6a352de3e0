#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Drive erase progress (sense) and erase request (set). Both leading fields are 32-bit
// byte positions of the erase-state arrays although their names carry a `w` prefix.
struct _ERASE_STATE {
    Payload::DWord wOffsetToPhysicalDriveEraseState;
    Payload::DWord wOffsetToLogicalDriveEraseState;
    Payload::Word wMaximumPhysicalDevicesSupported;
    Payload::Word wMaximumLogicalDevicesSupported;
    Payload::DWord dwTotalStructureLength;
    Payload::DWord dwFixedStructureLength;
    uint8_t bSupportFlags;
    uint8_t bOptionFlags;
    uint8_t reserved[490];
};

static_assert(sizeof(_ERASE_STATE) == 512);
static_assert(offsetof(_ERASE_STATE, wOffsetToPhysicalDriveEraseState) == 0);
static_assert(offsetof(_ERASE_STATE, wOffsetToLogicalDriveEraseState) == 4);
static_assert(offsetof(_ERASE_STATE, wMaximumPhysicalDevicesSupported) == 8);
static_assert(offsetof(_ERASE_STATE, wMaximumLogicalDevicesSupported) == 10);
static_assert(offsetof(_ERASE_STATE, dwTotalStructureLength) == 12);
static_assert(offsetof(_ERASE_STATE, dwFixedStructureLength) == 16);
static_assert(offsetof(_ERASE_STATE, bSupportFlags) == 20);
static_assert(offsetof(_ERASE_STATE, bOptionFlags) == 21);
static_assert(offsetof(_ERASE_STATE, reserved) == 22);
