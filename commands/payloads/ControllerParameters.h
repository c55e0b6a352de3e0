/*
 * Lays out a 512-byte parameter record byte for byte and adjusts the byte order of its multi-byte
 * numbers. The struct is laid directly over a raw buffer, so declaration order and field widths
 * are the transfer format, and the assertions stop the build when either drifts. The converter
 * takes the same buffer as an untyped pointer, views it as the record and rewrites five numbers in
 * place. Single bytes and character arrays have no byte order to adjust, so they pass through as
 * they are.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// The controller's adjustable parameters, sensed and set. `sIVRAPassword` and `sAccessID`
// are secrets: never log or publish them.
struct _CONTROLLER_PARAMETERS {
    uint8_t bLEDFlag;
    uint8_t bCmdListVerification;
    uint8_t bBackedOutWriteDrives;
    // This two-byte field starts at odd offset 3 and the next one at 5, so the layout relies on
    // Payload::Word adding no alignment padding. A plain uint16_t would normally move to offset 4
    // and shift what follows.
    Payload::Word wParityStripes;
    uint8_t bControllerConfigurationFlags;
    Payload::Word wQueueDepth;
    Payload::Word wElevatorTrend;
    uint8_t bElevatorState;
    uint8_t bForceScanComplete;
    uint8_t bForcedTransferMode;
    uint8_t bForcedTransferWidth;
    uint8_t bRebuildPriority;
    uint8_t bExpandPriority;
    uint8_t bHostSdbASICFix;
    uint8_t bTGLVBurstDisabled;
    // Fixed 64-byte field, offsets 18 to 81. The type promises no terminating zero, so bound reads
    // by the array size.
    char sSoftwareName[64];
    char sHardwareName[32];
    uint8_t bBridgeRevision;
    uint8_t bSnapshotPriority;
    Payload::DWord dwOSSpecific;
    uint8_t bPOSTPromptTimeout;
    uint8_t bAutomaticDriveSlamming;
    uint8_t bDevicePathSelectionMethod;
    uint8_t bNVRAMFlags;
    uint8_t bCacheNVRAMFlags;
    uint8_t bDriveConfigurationFlags;
    // Fills offsets 126 and 127, so that the temperature bytes start at 128.
    uint8_t reserved2[2];
    uint8_t bOverTemperatureWarning;
    uint8_t bOverTemperatureShutdown;
    uint8_t bOverTemperatureConditionCancelled;
    uint8_t bMaxCoalesceCommands;
    Payload::DWord dwMaxCoalesceDelay;
    // Exactly four bytes, 136 to 139, with sAccessID directly behind: an unbounded string read
    // would run on into the next field.
    char sIVRAPassword[4];
    char sAccessID[16];
    char sPrimaryBootLUN[16];
    char sSecondaryBootLUN[16];
    // Pads the record to its full size: 188 + 324 = 512. A field added before it has to be paid
    // for by shrinking this array by the same number of bytes.
    uint8_t reserved1[324];
};

// The size check alone would miss two swapped fields of equal width; the offset checks below catch
// that.
static_assert(sizeof(_CONTROLLER_PARAMETERS) == 512);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bLEDFlag) == 0);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bCmdListVerification) == 1);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bBackedOutWriteDrives) == 2);
static_assert(offsetof(_CONTROLLER_PARAMETERS, wParityStripes) == 3);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bControllerConfigurationFlags) == 5);
static_assert(offsetof(_CONTROLLER_PARAMETERS, wQueueDepth) == 6);
static_assert(offsetof(_CONTROLLER_PARAMETERS, wElevatorTrend) == 8);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bElevatorState) == 10);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bForceScanComplete) == 11);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bForcedTransferMode) == 12);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bForcedTransferWidth) == 13);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bRebuildPriority) == 14);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bExpandPriority) == 15);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bHostSdbASICFix) == 16);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bTGLVBurstDisabled) == 17);
static_assert(offsetof(_CONTROLLER_PARAMETERS, sSoftwareName) == 18);
static_assert(offsetof(_CONTROLLER_PARAMETERS, sHardwareName) == 82);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bBridgeRevision) == 114);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bSnapshotPriority) == 115);
static_assert(offsetof(_CONTROLLER_PARAMETERS, dwOSSpecific) == 116);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bPOSTPromptTimeout) == 120);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bAutomaticDriveSlamming) == 121);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bDevicePathSelectionMethod) == 122);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bNVRAMFlags) == 123);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bCacheNVRAMFlags) == 124);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bDriveConfigurationFlags) == 125);
static_assert(offsetof(_CONTROLLER_PARAMETERS, reserved2) == 126);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bOverTemperatureWarning) == 128);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bOverTemperatureShutdown) == 129);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bOverTemperatureConditionCancelled) == 130);
static_assert(offsetof(_CONTROLLER_PARAMETERS, bMaxCoalesceCommands) == 131);
static_assert(offsetof(_CONTROLLER_PARAMETERS, dwMaxCoalesceDelay) == 132);
static_assert(offsetof(_CONTROLLER_PARAMETERS, sIVRAPassword) == 136);
static_assert(offsetof(_CONTROLLER_PARAMETERS, sAccessID) == 140);
static_assert(offsetof(_CONTROLLER_PARAMETERS, sPrimaryBootLUN) == 156);
static_assert(offsetof(_CONTROLLER_PARAMETERS, sSecondaryBootLUN) == 172);
static_assert(offsetof(_CONTROLLER_PARAMETERS, reserved1) == 188);

// Works in place and returns nothing. The direction argument is unnamed because the same calls run
// both ways. No length is passed and the pointer is not checked, so the caller must supply a
// non-null buffer holding the whole record.
inline void convertControllerParametersByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_CONTROLLER_PARAMETERS *>(payload);
    Payload::convertLittleEndian(record.wParityStripes);
    Payload::convertLittleEndian(record.wQueueDepth);
    Payload::convertLittleEndian(record.wElevatorTrend);
    Payload::convertLittleEndian(record.dwOSSpecific);
    Payload::convertLittleEndian(record.dwMaxCoalesceDelay);
}
