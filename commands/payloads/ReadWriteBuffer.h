#pragma once

#include <cstddef>
#include <cstdint>

// One 512-byte block of logical-drive data; travels unconverted.
struct _READ_WRITE_BUFFER {
    uint8_t ARRAY[512];
};

static_assert(sizeof(_READ_WRITE_BUFFER) == 512);
static_assert(offsetof(_READ_WRITE_BUFFER, ARRAY) == 0);
