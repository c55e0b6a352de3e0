/*
 * Maps a 1024-byte NVRAM image onto named fields, with the checksum word at the very end. Its
 * middle part repeats the field sequence of _FENZOR_LOCAL_NVRAM from the global signature to
 * sAccessID, but six bytes further on, so the two layouts can't be read through one another. It
 * carries no converter and does not verify the checksum.
 */
#pragma once

#include "commands/payloads/LocalNvramError.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Local NVRAM layout of one controller family. Bytes 588 to 843 belong to no field.
// `sAccessID` is a secret.
struct _HARNAX_LOCAL_NVRAM {
    // These two bytes and dwBoardID make up the six-byte shift: the global signature stands at 6
    // instead of 0, the error log at 138 instead of 132, and sAccessID at 399 instead of 393.
    uint8_t bReserved2;
    uint8_t bGPIOFlag;
    Payload::DWord dwBoardID;
    Payload::DWord dwGlobalConfigurationSignature;
    Payload::DWord dwConfigurationSignature[32];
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
    uint8_t bLastLockup;
    uint8_t bPCISlot;
    // Eight four-byte entries at odd offset 417, ending at 448.
    Payload::DWord dwSASPhySettings[8];
    uint8_t bPhySettingsValid;
    uint8_t bPhyEnable;
    uint8_t bCLPFlags;
    uint8_t bWWIDNumber[8];
    // A second array of 32 entries: 460 + 128 = 588, where the unassigned bytes begin.
    Payload::DWord dwConfigurationSignature2[32];
    uint8_t reservedBytes588[256]; // belongs to no field: carried unchanged, never interpreted
    uint8_t reserved1[178];
    Payload::Word wChecksum;
};

static_assert(sizeof(_HARNAX_LOCAL_NVRAM) == 1024);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bReserved2) == 0);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bGPIOFlag) == 1);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, dwBoardID) == 2);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, dwGlobalConfigurationSignature) == 6);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, dwConfigurationSignature) == 10);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, ErrorLog) == 138);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bMemoryState) == 330);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bBridgeRevision) == 331);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bNVRAMFlags) == 332);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, sCurrentHostSerialNumber) == 333);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, wIncarnationNumber) == 349);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, sPreviousHostSerialNumber1) == 351);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, sPreviousHostSerialNumber2) == 367);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, sPreviousHostSerialNumber3) == 383);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, sAccessID) == 399);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bLastLockup) == 415);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bPCISlot) == 416);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, dwSASPhySettings) == 417);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bPhySettingsValid) == 449);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bPhyEnable) == 450);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bCLPFlags) == 451);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, bWWIDNumber) == 452);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, dwConfigurationSignature2) == 460);
// No check names reservedBytes588, but this one pins its length indirectly: 588 + 256 = 844.
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, reserved1) == 844);
static_assert(offsetof(_HARNAX_LOCAL_NVRAM, wChecksum) == 1022);
