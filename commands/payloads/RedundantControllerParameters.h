/*
 * Describes the 512-byte block of settings shared with a partner controller and converts four of
 * its numbers in place between little-endian and host order. A caller that receives the block
 * converts it once before reading those four; a caller that sends it fills them in host order and
 * converts last. The ownership words, the offsets, the lengths and wMoreSlotControlFlags are not
 * touched and keep the byte order they were stored in.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Redundancy with a partner controller, sensed and set.
struct _REDUNDANT_CONTROLLER_PARAMETERS {
    uint8_t bSupportedControllerModes;
    uint8_t bCurrentControllerMode;
    uint8_t bControllerStatus;
    uint8_t bRedundantFailureReason;
    Payload::DWord dwRedundantWarningCodes;
    uint8_t bSlotControlFlags;
    uint8_t bLinkedIRQ;
    Payload::Word wLinked16bitIOAddress;
    Payload::DWord dwLinkedMemoryAddress;
    // Each of the three identifiers is a fixed 32-byte field with neither a length nor a
    // guaranteed terminator, so a reader has to stop after 32 bytes.
    char sCurrentControllerIdentifier[32];
    char sLinkedControllerIdentifier[32];
    char sCommonControllerIdentifier[32];
    uint8_t bCurrentControllerType;
    uint8_t bLinkedControllerType;
    Payload::Word wMoreSlotControlFlags;
    Payload::DWord dwLinked32bitIOAddress;
    uint8_t pbPhysicalSlots[2];
    uint8_t pbControllerOrder[2];
    Payload::DWord dwCurrentLunOwnership;
    Payload::DWord dwPreferedLunOwnership;
    uint8_t bMinimumPercentProxiedRequests;
    uint8_t bMinimumRequestsForImplicitPathChange;
    uint8_t bMinimumPathOwnershipTimeAfterBoot;
    uint8_t bMinimumPathOwnershipTimeAfterPathChange;
    Payload::Word wOffsetToExtendedCurrentLunOwnership;
    Payload::Word wOffsetToExtendedPreferedLunOwnership;
    Payload::DWord dwTotalStructureLength;
    Payload::Word wMaximumLogicalDevicesSupported;
    // Lies at 146, which is not a multiple of 4. A plain uint32_t would be padded to 148 and shift
    // what follows; the unaligned type keeps it in place.
    Payload::DWord dwFixedStructureLength;
    // Fills the block up to its size, 150 + 362 = 512. A member added in front of it has to take
    // its bytes from here.
    uint8_t reserved1[362];
};

static_assert(sizeof(_REDUNDANT_CONTROLLER_PARAMETERS) == 512);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bSupportedControllerModes) == 0);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bCurrentControllerMode) == 1);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bControllerStatus) == 2);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bRedundantFailureReason) == 3);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwRedundantWarningCodes) == 4);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bSlotControlFlags) == 8);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bLinkedIRQ) == 9);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wLinked16bitIOAddress) == 10);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwLinkedMemoryAddress) == 12);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, sCurrentControllerIdentifier) == 16);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, sLinkedControllerIdentifier) == 48);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, sCommonControllerIdentifier) == 80);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bCurrentControllerType) == 112);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bLinkedControllerType) == 113);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wMoreSlotControlFlags) == 114);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwLinked32bitIOAddress) == 116);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, pbPhysicalSlots) == 120);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, pbControllerOrder) == 122);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwCurrentLunOwnership) == 124);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwPreferedLunOwnership) == 128);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bMinimumPercentProxiedRequests) == 132);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bMinimumRequestsForImplicitPathChange) == 133);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bMinimumPathOwnershipTimeAfterBoot) == 134);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bMinimumPathOwnershipTimeAfterPathChange) == 135);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wOffsetToExtendedCurrentLunOwnership) == 136);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wOffsetToExtendedPreferedLunOwnership) == 138);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwTotalStructureLength) == 140);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wMaximumLogicalDevicesSupported) == 144);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, dwFixedStructureLength) == 146);
static_assert(offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, reserved1) == 150);

// The direction is ignored because swapping bytes is its own inverse, so the same calls serve
// sending and receiving. It also means that a second call on a big-endian host undoes the first.
inline void convertRedundantControllerParametersByteOrder(void *payload, bool /*toController*/)
{
    // Nothing checks the pointer or a size here: the payload must reach at least to byte 120,
    // where dwLinked32bitIOAddress ends (116 + 4).
    auto &record = *static_cast<_REDUNDANT_CONTROLLER_PARAMETERS *>(payload);
    Payload::convertLittleEndian(record.dwRedundantWarningCodes);
    // Bytes 10 00 stand for 16; a big-endian host would read them as 4096 without this step.
    Payload::convertLittleEndian(record.wLinked16bitIOAddress);
    Payload::convertLittleEndian(record.dwLinkedMemoryAddress);
    Payload::convertLittleEndian(record.dwLinked32bitIOAddress);
}
