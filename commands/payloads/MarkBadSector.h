#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Request to mark a block bad. No command of this library carries it.
struct _MARK_BAD_SECTOR {
    uint8_t bDriveNumber;
    uint8_t bBytesToInvert;
    Payload::Word wStartingByteToInvert;
    Payload::DWord dwTargetBlock;
};

static_assert(sizeof(_MARK_BAD_SECTOR) == 8);
static_assert(offsetof(_MARK_BAD_SECTOR, bDriveNumber) == 0);
static_assert(offsetof(_MARK_BAD_SECTOR, bBytesToInvert) == 1);
static_assert(offsetof(_MARK_BAD_SECTOR, wStartingByteToInvert) == 2);
static_assert(offsetof(_MARK_BAD_SECTOR, dwTargetBlock) == 4);
