#pragma once

#include <cstddef>
#include <cstdint>

// Buffer of the NVRAM pass-through, sensed and set.
struct _NVRAM_PASS_THROUGH_PAYLOAD {
    uint8_t ARRAY[256];
};

static_assert(sizeof(_NVRAM_PASS_THROUGH_PAYLOAD) == 256);
static_assert(offsetof(_NVRAM_PASS_THROUGH_PAYLOAD, ARRAY) == 0);
