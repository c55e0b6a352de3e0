/*
 * Holds a 512-byte block with a single 16-bit number, the delay, and swaps that number in place.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// The drive monitoring delay, set.
struct _MNP_DELAY {
    Payload::Word wDelay;
    uint8_t reserved[510];
};

static_assert(sizeof(_MNP_DELAY) == 512);
static_assert(offsetof(_MNP_DELAY, wDelay) == 0);
static_assert(offsetof(_MNP_DELAY, reserved) == 2);

// Applied twice where swapping is active, it restores the original bytes.
inline void convertMnpDelayByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_MNP_DELAY *>(payload);
    Payload::convertLittleEndian(record.wDelay);
}
