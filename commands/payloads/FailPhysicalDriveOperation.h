#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Request to fail a physical drive. No command of this library carries it.
struct _FAIL_PHYSICAL_DRIVE_OPERATION {
    Payload::Word wPhysicalDrive;
    uint8_t reserved[510];
};

static_assert(sizeof(_FAIL_PHYSICAL_DRIVE_OPERATION) == 512);
static_assert(offsetof(_FAIL_PHYSICAL_DRIVE_OPERATION, wPhysicalDrive) == 0);
static_assert(offsetof(_FAIL_PHYSICAL_DRIVE_OPERATION, reserved) == 2);
