#pragma once

#include <cstddef>
#include <cstdint>

// One piece of a controller firmware image.
struct _COLLECT_BUFFER_PAYLOAD {
    uint8_t ARRAY[16384];
};

static_assert(sizeof(_COLLECT_BUFFER_PAYLOAD) == 16384);
static_assert(offsetof(_COLLECT_BUFFER_PAYLOAD, ARRAY) == 0);
