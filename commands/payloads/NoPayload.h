#pragma once

#include <cstddef>
#include <cstdint>

// Placeholder payload of the commands that move no data; never sent.
struct _NO_PAYLOAD {
    uint8_t EMPTY[512];
};

static_assert(sizeof(_NO_PAYLOAD) == 512);
static_assert(offsetof(_NO_PAYLOAD, EMPTY) == 0);
