/*
 * Describes a 512-byte record that pairs a drive identifier with a label.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// A logical drive's label; travels unconverted.
struct _LABEL_LOGICAL_DRIVE {
    Payload::DWord dwLogicalDriveIdentifier;
    // Raw bytes, 4 to 67, with no terminator promised; bound reads by the array size.
    uint8_t pbLogicalDriveLabel[64];
    uint8_t reserved[444];
};

static_assert(sizeof(_LABEL_LOGICAL_DRIVE) == 512);
static_assert(offsetof(_LABEL_LOGICAL_DRIVE, dwLogicalDriveIdentifier) == 0);
static_assert(offsetof(_LABEL_LOGICAL_DRIVE, pbLogicalDriveLabel) == 4);
static_assert(offsetof(_LABEL_LOGICAL_DRIVE, reserved) == 68);
