#pragma once

#include <cstddef>
#include <cstdint>

// Message buffer. No command of this library carries it.
struct _MESSAGE {
    uint8_t pMessage[256];
};

static_assert(sizeof(_MESSAGE) == 256);
static_assert(offsetof(_MESSAGE, pMessage) == 0);
