#pragma once

#include <cstddef>
#include <cstdint>

// One piece of a flash-backed cache module image.
struct _FLASH_FBWC_PAYLOAD {
    uint8_t ARRAY[49152];
};

static_assert(sizeof(_FLASH_FBWC_PAYLOAD) == 49152);
static_assert(offsetof(_FLASH_FBWC_PAYLOAD, ARRAY) == 0);
