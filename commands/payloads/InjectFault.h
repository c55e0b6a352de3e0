/*
 * Describes a compact 48-byte request: five four-byte values, a drive map, then status and sense
 * bytes with one closing four-byte value. Unlike the 512-byte records it has no reserved tail, so
 * a new field changes the transfer size.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Request to inject faults on a timer. No command of this library carries it.
struct _INJECT_FAULT {
    Payload::DWord dwTimeToFirstFault;
    Payload::DWord dwTimeBetweenFaults;
    Payload::DWord dwFailureTypes;
    Payload::DWord dwErrorTypes;
    Payload::DWord dwBusMap;
    // A byte array, so it has no byte order of its own; it covers offsets 20 to 35.
    uint8_t pbDriveMap[16];
    // Keeps the six single bytes that follow at offsets 38 to 43, which puts dwSenseDataInfo at
    // 44.
    uint8_t reserved[2];
    uint8_t bCAMStatus;
    uint8_t bSCSIStatus;
    uint8_t bSenseKey;
    uint8_t bSenseCode;
    uint8_t bSenseCodeQualifier;
    uint8_t bSenseByte0;
    Payload::DWord dwSenseDataInfo;
};

static_assert(sizeof(_INJECT_FAULT) == 48);
static_assert(offsetof(_INJECT_FAULT, dwTimeToFirstFault) == 0);
static_assert(offsetof(_INJECT_FAULT, dwTimeBetweenFaults) == 4);
static_assert(offsetof(_INJECT_FAULT, dwFailureTypes) == 8);
static_assert(offsetof(_INJECT_FAULT, dwErrorTypes) == 12);
static_assert(offsetof(_INJECT_FAULT, dwBusMap) == 16);
static_assert(offsetof(_INJECT_FAULT, pbDriveMap) == 20);
static_assert(offsetof(_INJECT_FAULT, reserved) == 36);
static_assert(offsetof(_INJECT_FAULT, bCAMStatus) == 38);
static_assert(offsetof(_INJECT_FAULT, bSCSIStatus) == 39);
static_assert(offsetof(_INJECT_FAULT, bSenseKey) == 40);
static_assert(offsetof(_INJECT_FAULT, bSenseCode) == 41);
static_assert(offsetof(_INJECT_FAULT, bSenseCodeQualifier) == 42);
static_assert(offsetof(_INJECT_FAULT, bSenseByte0) == 43);
static_assert(offsetof(_INJECT_FAULT, dwSenseDataInfo) == 44);
