#pragma once

#include <cstdint>

// One 24-byte entry of a type-2 physical-LUN report, as the device returns it: the device's
// 8-byte address in bytes 0 to 7 and its device type in byte 16.
struct LunEntry {
    unsigned char bytes[24] = {};

    const unsigned char *address() const { return bytes; }
    uint8_t deviceType() const { return bytes[16]; }
};
