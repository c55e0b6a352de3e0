/*
 * Presents a 512-byte status block as three leading 16-bit numbers and swaps those in place where
 * the host order requires it.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Drive monitoring status.
struct _MNP_STATUS {
    Payload::Word wCurrentDrive;
    Payload::Word wTimerRemaining;
    // Sits at offset 4, whereas wDelay of the settable block is at 0, so the two 512-byte records
    // cannot stand in for each other.
    Payload::Word wMNPDelay;
    uint8_t reserved[506];
};

static_assert(sizeof(_MNP_STATUS) == 512);
static_assert(offsetof(_MNP_STATUS, wCurrentDrive) == 0);
static_assert(offsetof(_MNP_STATUS, wTimerRemaining) == 2);
static_assert(offsetof(_MNP_STATUS, wMNPDelay) == 4);
static_assert(offsetof(_MNP_STATUS, reserved) == 6);

inline void convertMnpStatusByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_MNP_STATUS *>(payload);
    Payload::convertLittleEndian(record.wCurrentDrive);
    Payload::convertLittleEndian(record.wTimerRemaining);
    Payload::convertLittleEndian(record.wMNPDelay);
}
