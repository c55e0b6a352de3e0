/*
 * Defines a four-byte lock reply, the whole payload being one number, and its in-place converter.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Reply of the lock command: the resulting lock state.
struct _LOCK_MANAGEMENT_BUFFER {
    Payload::DWord dwLock;
};

static_assert(sizeof(_LOCK_MANAGEMENT_BUFFER) == 4);
static_assert(offsetof(_LOCK_MANAGEMENT_BUFFER, dwLock) == 0);

// The buffer must be non-null and hold at least four bytes.
inline void convertLockManagementBufferByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_LOCK_MANAGEMENT_BUFFER *>(payload);
    Payload::convertLittleEndian(record.dwLock);
}
