/*
 * Defines the 12-byte log entry that both local NVRAM layouts embed as an array of 16.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// One entry of the local NVRAM error log.
struct _LOCAL_NVRAM_ERROR {
    Payload::Word wTrapAddressHighOrPostResults;
    Payload::Word wLockupReasonOrPostError;
    Payload::DWord dwRISUpdatesOrPostErrorDetail;
    Payload::Word wFirmwareVersion;
    Payload::Word wTrapAddressLow;
};

// Both layouts count on this size: 16 entries make 192 bytes, and a larger entry would move the
// fields behind their logs.
static_assert(sizeof(_LOCAL_NVRAM_ERROR) == 12);
static_assert(offsetof(_LOCAL_NVRAM_ERROR, wTrapAddressHighOrPostResults) == 0);
static_assert(offsetof(_LOCAL_NVRAM_ERROR, wLockupReasonOrPostError) == 2);
static_assert(offsetof(_LOCAL_NVRAM_ERROR, dwRISUpdatesOrPostErrorDetail) == 4);
static_assert(offsetof(_LOCAL_NVRAM_ERROR, wFirmwareVersion) == 8);
static_assert(offsetof(_LOCAL_NVRAM_ERROR, wTrapAddressLow) == 10);
