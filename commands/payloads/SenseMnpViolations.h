/*
 * Lays out the 512-byte record of threshold violations, with flags for the first 256 drives stored
 * in place and fields that describe a longer structure. It holds the layout only, checked at
 * compile time.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// One byte of threshold-violation flags per physical drive, or an extended array.
struct _SENSE_MNP_VIOLATIONS {
    uint8_t pbThresholdViolationFlags[256];
    // A 16-bit offset, so it cannot express a position beyond 65535. It is a number to be read
    // from the record, not a pointer.
    Payload::Word wOffsetToExtendedThresholdViolationFlags;
    Payload::Word wMaximumPhysicalDevicesSupported;
    Payload::DWord dwTotalStructureLength;
    Payload::DWord dwFixedStructureLength;
    // Pads the numbers, which end at 268, up to 268 + 244 = 512.
    uint8_t reserved[244];
};

static_assert(sizeof(_SENSE_MNP_VIOLATIONS) == 512);
static_assert(offsetof(_SENSE_MNP_VIOLATIONS, pbThresholdViolationFlags) == 0);
static_assert(offsetof(_SENSE_MNP_VIOLATIONS, wOffsetToExtendedThresholdViolationFlags) == 256);
static_assert(offsetof(_SENSE_MNP_VIOLATIONS, wMaximumPhysicalDevicesSupported) == 258);
static_assert(offsetof(_SENSE_MNP_VIOLATIONS, dwTotalStructureLength) == 260);
static_assert(offsetof(_SENSE_MNP_VIOLATIONS, dwFixedStructureLength) == 264);
static_assert(offsetof(_SENSE_MNP_VIOLATIONS, reserved) == 268);
