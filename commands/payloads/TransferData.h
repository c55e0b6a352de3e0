#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// A transfer descriptor. No command of this library carries it.
struct _TRANSFER_DATA {
    uint8_t address_high_direction;
    Payload::Word address_low;
    Payload::Word transfer_count;
};

static_assert(sizeof(_TRANSFER_DATA) == 5);
static_assert(offsetof(_TRANSFER_DATA, address_high_direction) == 0);
static_assert(offsetof(_TRANSFER_DATA, address_low) == 1);
static_assert(offsetof(_TRANSFER_DATA, transfer_count) == 3);
