/*
 * Describes the 512-byte cache record that the 0xC1 sense and the 0xC0 set both carry, and
 * converts fields of it between the controller's little-endian order and the host's. The struct
 * mirrors the transferred bytes, with 16-bit and 32-bit members at odd offsets too, so the hook
 * can cast the payload and work in place. Not every multi-byte field is converted, so check the
 * hook before reading one as a host number.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Cache configuration and health, sensed and set.
struct _CACHE_CONFIG_STATUS {
    Payload::DWord dwCacheDisabledMap;
    Payload::Word wReadCacheSize;
    Payload::Word wWriteCacheSize;
    uint8_t bDisableFlag;
    // The single byte at 8 puts this offset and the next two at 9, 11 and 13. With an aligned
    // uint16_t the first would move to 10 and push the later members along.
    Payload::Word wOffsetToExtendedCacheDisabledMap;
    Payload::Word wOffsetToExtendedCacheFailureMap;
    Payload::Word wOffsetToExtendedReadCacheDisabledMap;
    uint8_t bCacheConfigurationFlags;
    // Not touched by the conversion below. TransferSize::announcedLength decodes a length field
    // from little-endian bytes, so 00 04 00 00 gives 1024 on any host.
    Payload::DWord dwTotalStructureLength;
    Payload::Word wMaximumLogicalDevicesSupported;
    Payload::Word wOffsetToExtendedWriteCacheDisabledMap;
    Payload::DWord dwFixedStructureLength;
    // Covers bytes 28 to 31, so that dwCacheFlags lands at 32.
    uint8_t reserved3[4];
    Payload::DWord dwCacheFlags;
    Payload::Word wCacheDisableCode;
    Payload::Word wTotalMemorySize;
    Payload::Word wBatteryCount;
    Payload::Word wBatteryStatus;
    Payload::Word wParityReadErrors;
    Payload::Word wParityWriteErrors;
    // Spans bytes 48 to 207 and passes through the conversion unchanged.
    uint8_t bErrorLog[160];
    Payload::Word wFailedBatteries;
    uint8_t bBoardPresent;
    // A 32-bit value at the odd offset 211: go through Payload::DWord, since a uint32_t pointer
    // would need an aligned address.
    Payload::DWord dwCacheFailureMap;
    uint8_t bMaxErrorLogEntries;
    uint8_t bNVRAMLoadStatus;
    uint8_t bMemorySizeShiftFactor;
    Payload::Word wNonBatteryBackedMemorySize;
    uint8_t bMemoryState;
    uint8_t bCacheAutoRev;
    Payload::Word wTotalAvailableMemorySize;
    uint8_t bPercentReadCache;
    uint8_t bPercentWriteCache;
    uint8_t bDefaultPercentReadCache;
    uint8_t bDefaultPercentWriteCache;
    Payload::Word wInstalledBatteries;
    uint8_t bCacheSupportFlags;
    uint8_t reserved2;
    uint8_t bDetailedBatteryStatus[16];
    uint8_t bDetailedVindleHardwareStatus[8];
    // Fills the record from byte 256 to 512. Space for a new field at the end has to come out of
    // this array, or the size assertion fails.
    uint8_t reserved1[256];
};

// These assertions fix the layout at compile time: a member that is inserted, widened or moved
// stops the build instead of shifting the fields read from a controller.
static_assert(sizeof(_CACHE_CONFIG_STATUS) == 512);
static_assert(offsetof(_CACHE_CONFIG_STATUS, dwCacheDisabledMap) == 0);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wReadCacheSize) == 4);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wWriteCacheSize) == 6);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bDisableFlag) == 8);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedCacheDisabledMap) == 9);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedCacheFailureMap) == 11);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedReadCacheDisabledMap) == 13);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bCacheConfigurationFlags) == 15);
static_assert(offsetof(_CACHE_CONFIG_STATUS, dwTotalStructureLength) == 16);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wMaximumLogicalDevicesSupported) == 20);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wOffsetToExtendedWriteCacheDisabledMap) == 22);
static_assert(offsetof(_CACHE_CONFIG_STATUS, dwFixedStructureLength) == 24);
static_assert(offsetof(_CACHE_CONFIG_STATUS, reserved3) == 28);
static_assert(offsetof(_CACHE_CONFIG_STATUS, dwCacheFlags) == 32);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wCacheDisableCode) == 36);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wTotalMemorySize) == 38);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wBatteryCount) == 40);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wBatteryStatus) == 42);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wParityReadErrors) == 44);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wParityWriteErrors) == 46);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bErrorLog) == 48);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wFailedBatteries) == 208);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bBoardPresent) == 210);
static_assert(offsetof(_CACHE_CONFIG_STATUS, dwCacheFailureMap) == 211);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bMaxErrorLogEntries) == 215);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bNVRAMLoadStatus) == 216);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bMemorySizeShiftFactor) == 217);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wNonBatteryBackedMemorySize) == 218);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bMemoryState) == 220);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bCacheAutoRev) == 221);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wTotalAvailableMemorySize) == 222);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bPercentReadCache) == 224);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bPercentWriteCache) == 225);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bDefaultPercentReadCache) == 226);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bDefaultPercentWriteCache) == 227);
static_assert(offsetof(_CACHE_CONFIG_STATUS, wInstalledBatteries) == 228);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bCacheSupportFlags) == 230);
static_assert(offsetof(_CACHE_CONFIG_STATUS, reserved2) == 231);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bDetailedBatteryStatus) == 232);
static_assert(offsetof(_CACHE_CONFIG_STATUS, bDetailedVindleHardwareStatus) == 248);
static_assert(offsetof(_CACHE_CONFIG_STATUS, reserved1) == 256);

// The direction is ignored because reversing bytes is its own inverse: the same calls serve a
// reply and an outgoing payload. For the same reason the hook must run once per transfer, as a
// second run would undo the first on a big-endian host.
inline void convertCacheConfigStatusByteOrder(void *payload, bool /*toController*/)
{
    // The payload must not be null and must hold at least 224 bytes: the furthest field converted,
    // wTotalAvailableMemorySize, starts at 222 and takes 2.
    auto &record = *static_cast<_CACHE_CONFIG_STATUS *>(payload);
    Payload::convertLittleEndian(record.dwCacheDisabledMap);
    Payload::convertLittleEndian(record.wReadCacheSize);
    Payload::convertLittleEndian(record.wWriteCacheSize);
    // Continues at offset 32. The extended-map offsets, the supported-device count and the two
    // structure lengths between 9 and 27 keep the controller's order, so code that uses them has
    // to decode them as little-endian.
    Payload::convertLittleEndian(record.dwCacheFlags);
    Payload::convertLittleEndian(record.wCacheDisableCode);
    Payload::convertLittleEndian(record.wTotalMemorySize);
    Payload::convertLittleEndian(record.wBatteryCount);
    Payload::convertLittleEndian(record.wBatteryStatus);
    Payload::convertLittleEndian(record.wParityReadErrors);
    Payload::convertLittleEndian(record.wParityWriteErrors);
    Payload::convertLittleEndian(record.wFailedBatteries);
    Payload::convertLittleEndian(record.dwCacheFailureMap);
    Payload::convertLittleEndian(record.wNonBatteryBackedMemorySize);
    Payload::convertLittleEndian(record.wTotalAvailableMemorySize);
}
