/*
 * Lays out the 512-byte answer about transforming logical drives and converts its first two
 * numbers in place. The 32 status bytes need no conversion, and the offsets and lengths behind
 * them keep the order in which they arrived.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// The controller's ability to transform logical drives.
struct _SENSE_EXPANSION_ABILITY {
    Payload::DWord dwSupportFlags;
    Payload::DWord dwExpansionMemorySize;
    uint8_t pbTransformationCapabilityStatus[32];
    Payload::Word wOffsetToExtendedTransformationCapabilityStatus;
    Payload::Word wMaximumLogicalDevicesSupported;
    Payload::DWord dwTotalStructureLength;
    Payload::DWord dwFixedStructureLength;
    // Fills the block from 52 to 512.
    uint8_t reserved1[460];
};

static_assert(sizeof(_SENSE_EXPANSION_ABILITY) == 512);
static_assert(offsetof(_SENSE_EXPANSION_ABILITY, dwSupportFlags) == 0);
static_assert(offsetof(_SENSE_EXPANSION_ABILITY, dwExpansionMemorySize) == 4);
static_assert(offsetof(_SENSE_EXPANSION_ABILITY, pbTransformationCapabilityStatus) == 8);
static_assert(offsetof(_SENSE_EXPANSION_ABILITY, wOffsetToExtendedTransformationCapabilityStatus) == 40);
static_assert(offsetof(_SENSE_EXPANSION_ABILITY, wMaximumLogicalDevicesSupported) == 42);
static_assert(offsetof(_SENSE_EXPANSION_ABILITY, dwTotalStructureLength) == 44);
static_assert(offsetof(_SENSE_EXPANSION_ABILITY, dwFixedStructureLength) == 48);
static_assert(offsetof(_SENSE_EXPANSION_ABILITY, reserved1) == 52);

// Must run once before dwSupportFlags is tested: on a big-endian host, bit 0 of the flags
// otherwise appears as bit 24. The direction makes no difference to the swap.
inline void convertSenseExpansionAbilityByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_SENSE_EXPANSION_ABILITY *>(payload);
    Payload::convertLittleEndian(record.dwSupportFlags);
    Payload::convertLittleEndian(record.dwExpansionMemorySize);
}
