#pragma once

#include <cstddef>
#include <cstdint>

// One piece of a drive carrier image.
struct _FLASH_DRIVE_PELLIS_CARRIER_PAYLOAD {
    uint8_t ARRAY[32768];
};

static_assert(sizeof(_FLASH_DRIVE_PELLIS_CARRIER_PAYLOAD) == 32768);
static_assert(offsetof(_FLASH_DRIVE_PELLIS_CARRIER_PAYLOAD, ARRAY) == 0);
