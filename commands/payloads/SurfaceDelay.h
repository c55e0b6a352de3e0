/*
 * Lays out a 512-byte record that carries one 16-bit delay in its first two bytes, and converts
 * that number in place between little-endian and host order.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// The surface-analysis delay, set.
struct _SURFACE_DELAY {
    Payload::Word wDelay;
    uint8_t reserved[510];
};

static_assert(sizeof(_SURFACE_DELAY) == 512);
static_assert(offsetof(_SURFACE_DELAY, wDelay) == 0);
static_assert(offsetof(_SURFACE_DELAY, reserved) == 2);

inline void convertSurfaceDelayByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_SURFACE_DELAY *>(payload);
    Payload::convertLittleEndian(record.wDelay);
}
