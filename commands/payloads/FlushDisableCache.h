/*
 * Defines a 512-byte request whose single meaningful field is the leading word, with a converter
 * that adjusts that word in place.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Order to flush, and possibly disable, the controller cache.
struct _FLUSH_DISABLE_CACHE {
    Payload::Word wDisableFlag;
    uint8_t reserved[510];
};

static_assert(sizeof(_FLUSH_DISABLE_CACHE) == 512);
static_assert(offsetof(_FLUSH_DISABLE_CACHE, wDisableFlag) == 0);
static_assert(offsetof(_FLUSH_DISABLE_CACHE, reserved) == 2);

// Needs a non-null buffer with the record at its start; the direction argument has no effect.
inline void convertFlushDisableCacheByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_FLUSH_DISABLE_CACHE *>(payload);
    Payload::convertLittleEndian(record.wDisableFlag);
}
