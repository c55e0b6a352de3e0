/*
 * Lays out the 512-byte maintenance block and swaps its duration and elapsed counters in place
 * between controller and host order.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Per-drive maintenance flags, sensed and set.
struct _MAINTENANCE_OPERATION {
    Payload::DWord dwDuration;
    Payload::DWord dwElapsed;
    // Single bytes have no byte order, so the converter passes over them; 256 slots from offset 8
    // end at 264.
    uint8_t pbMaintenanceFlags[256];
    Payload::Word wOffsetToExtendedMaintenanceFlags;
    Payload::Word wMaximumPhysicalDevicesSupported;
    Payload::DWord dwTotalStructureLength;
    Payload::DWord dwFixedStructureLength;
    // Fills the block to its fixed size, 276 + 236 = 512.
    uint8_t reserved[236];
};

static_assert(sizeof(_MAINTENANCE_OPERATION) == 512);
static_assert(offsetof(_MAINTENANCE_OPERATION, dwDuration) == 0);
static_assert(offsetof(_MAINTENANCE_OPERATION, dwElapsed) == 4);
static_assert(offsetof(_MAINTENANCE_OPERATION, pbMaintenanceFlags) == 8);
static_assert(offsetof(_MAINTENANCE_OPERATION, wOffsetToExtendedMaintenanceFlags) == 264);
static_assert(offsetof(_MAINTENANCE_OPERATION, wMaximumPhysicalDevicesSupported) == 266);
static_assert(offsetof(_MAINTENANCE_OPERATION, dwTotalStructureLength) == 268);
static_assert(offsetof(_MAINTENANCE_OPERATION, dwFixedStructureLength) == 272);
static_assert(offsetof(_MAINTENANCE_OPERATION, reserved) == 276);

// Needs a non-null payload. Where swapping is active, a second call on the same buffer undoes the
// first.
inline void convertMaintenanceOperationByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_MAINTENANCE_OPERATION *>(payload);
    Payload::convertLittleEndian(record.dwDuration);
    Payload::convertLittleEndian(record.dwElapsed);
}
