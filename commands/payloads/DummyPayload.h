#pragma once

#include <cstddef>
#include <cstdint>

// Placeholder payload; no command carries it.
struct _DUMMY_PAYLOAD {
    uint8_t EMPTY[512];
};

static_assert(sizeof(_DUMMY_PAYLOAD) == 512);
static_assert(offsetof(_DUMMY_PAYLOAD, EMPTY) == 0);
