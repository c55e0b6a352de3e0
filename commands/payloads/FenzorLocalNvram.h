/*
 * Maps a 1024-byte NVRAM image onto named fields, from the signatures and a 16-entry error log
 * through the host serial numbers to a checksum in the last two bytes. It only describes the
 * layout: nothing here converts byte order or computes the checksum.
 */
#pragma once

#include "commands/payloads/LocalNvramError.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Local NVRAM layout of one controller family. `sAccessID` is a secret.
struct _FENZOR_LOCAL_NVRAM {
    Payload::DWord dwGlobalConfigurationSignature;
    // 32 entries of four bytes fill offsets 4 to 131.
    Payload::DWord dwConfigurationSignature[32];
    // 16 entries of 12 bytes take 192 bytes, so the log runs from 132 to 323 and depends on the
    // size of _LOCAL_NVRAM_ERROR staying 12.
    _LOCAL_NVRAM_ERROR ErrorLog[16];
    uint8_t bMemoryState;
    uint8_t bBridgeRevision;
    uint8_t bNVRAMFlags;
    char sCurrentHostSerialNumber[16];
    Payload::Word wIncarnationNumber;
    char sPreviousHostSerialNumber1[16];
    char sPreviousHostSerialNumber2[16];
    char sPreviousHostSerialNumber3[16];
    char sAccessID[16];
    // 409 + 613 = 1022, which leaves just the two checksum bytes.
    uint8_t reserved1[613];
    Payload::Word wChecksum;
};

static_assert(sizeof(_FENZOR_LOCAL_NVRAM) == 1024);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, dwGlobalConfigurationSignature) == 0);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, dwConfigurationSignature) == 4);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, ErrorLog) == 132);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, bMemoryState) == 324);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, bBridgeRevision) == 325);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, bNVRAMFlags) == 326);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, sCurrentHostSerialNumber) == 327);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, wIncarnationNumber) == 343);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, sPreviousHostSerialNumber1) == 345);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, sPreviousHostSerialNumber2) == 361);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, sPreviousHostSerialNumber3) == 377);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, sAccessID) == 393);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, reserved1) == 409);
static_assert(offsetof(_FENZOR_LOCAL_NVRAM, wChecksum) == 1022);
