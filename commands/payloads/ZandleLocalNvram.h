/*
 * Lays out 1024 bytes of a controller's local NVRAM: signatures, a 16-entry error log, host serial
 * numbers, an access ID and a closing checksum. The assertions fix each position, including the
 * size of the included error entry type.
 */
#pragma once

#include "commands/payloads/LocalNvramError.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Local NVRAM layout of one controller family. `sAccessID` is a secret.
struct _ZANDLE_LOCAL_NVRAM {
    Payload::DWord dwBoardID;
    Payload::DWord dwGlobalConfigurationSignature;
    Payload::DWord dwConfigurationSignature[32];
    // The log runs from 136 to 328, so an entry takes 192 / 16 = 12 bytes.
    _LOCAL_NVRAM_ERROR ErrorLog[16];
    uint8_t bMemoryState;
    uint8_t bBridgeRevision;
    uint8_t bNVRAMFlags;
    char sCurrentHostSerialNumber[16];
    // Lies at the odd offset 347 and separates the current serial number from the three previous
    // ones, so the four cannot be treated as one array.
    Payload::Word wIncarnationNumber;
    char sPreviousHostSerialNumber1[16];
    char sPreviousHostSerialNumber2[16];
    char sPreviousHostSerialNumber3[16];
    // Occupies bytes 397 to 412. Any raw dump or copy of the whole record contains it.
    char sAccessID[16];
    uint8_t reserved1[609];
    // Holds the last two bytes, 1022 and 1023.
    Payload::Word wChecksum;
};

static_assert(sizeof(_ZANDLE_LOCAL_NVRAM) == 1024);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, dwBoardID) == 0);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, dwGlobalConfigurationSignature) == 4);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, dwConfigurationSignature) == 8);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, ErrorLog) == 136);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, bMemoryState) == 328);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, bBridgeRevision) == 329);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, bNVRAMFlags) == 330);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, sCurrentHostSerialNumber) == 331);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, wIncarnationNumber) == 347);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, sPreviousHostSerialNumber1) == 349);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, sPreviousHostSerialNumber2) == 365);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, sPreviousHostSerialNumber3) == 381);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, sAccessID) == 397);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, reserved1) == 413);
static_assert(offsetof(_ZANDLE_LOCAL_NVRAM, wChecksum) == 1022);
