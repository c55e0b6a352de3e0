/*
 * Lays out a 1536-byte status record for a logical drive and adjusts the byte order of selected
 * numbers in place. Four-byte maps and 32-entry arrays come first, followed by larger counterparts
 * with 16-byte maps and 128-entry arrays, and then by offset and length fields. The record is
 * viewed directly in the transfer buffer, so the assertions guard the position of each field. The
 * converter handles single numbers only and does not walk the arrays.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// A logical drive's status; after the one-byte status most fields stand at odd offsets.
struct _LOGICAL_DRIVE_STATUS {
    uint8_t bUnitStatus;
    // Offset 1, right behind a single byte: with an ordinary aligned four-byte integer the
    // compiler would insert three padding bytes here.
    Payload::DWord dwDriveFailureMap;
    // 32 words take 64 bytes, so this array covers 5 to 68 and the write counts start at 69.
    Payload::Word wReadErrorCount[32];
    Payload::Word wWriteErrorCount[32];
    // 133 + 256 = 389, where the time-out counts begin.
    uint8_t bDriveErrorData[256];
    uint8_t bDRQTimeOutCount[32];
    Payload::DWord dwBlocksLeftToRecover;
    uint8_t bDriveRebuilding;
    Payload::Word wRemapCount[32];
    Payload::DWord dwReplacementDriveMap;
    Payload::DWord dwActiveSpareMap;
    uint8_t bSpareStatus;
    // One byte per entry, offsets 499 to 530; the next four-byte map therefore starts at odd
    // offset 531.
    uint8_t bSpareToReplaceMap[32];
    Payload::DWord dwReplacedMarkedOKMap;
    uint8_t bMediaExchanged;
    uint8_t bCacheFailure;
    uint8_t bExpandFailure;
    uint8_t bUnitFlags;
    // 16 bytes hold 128 bits, the same number as the entries in pwBigRemapCount, whereas
    // dwDriveFailureMap has 32 bits.
    uint8_t pbBigDriveFailureMap[16];
    // Here 128 counts words, not bytes: the array takes 256 bytes, from 555 to 810.
    Payload::Word pwBigRemapCount[128];
    uint8_t pbBigReplacementDriveMap[16];
    uint8_t pbBigActiveSpareMap[16];
    // Here 128 counts bytes, so the array ends at 970 and the next map starts at 971.
    uint8_t pbBigSpareToReplaceMap[128];
    uint8_t pbBigReplacedMarkedOKMap[16];
    uint8_t bBigDriveRebuilding;
    // Eight-byte counterpart of dwBlocksLeftToRecover, able to hold values beyond the
    // 4,294,967,295 limit of a four-byte field.
    Payload::QWord qwBigBlocksLeftToRecover;
    Payload::Word wNeverAccessedLBAZonesMap;
    Payload::Word wUnwrittenLBAZonesMap;
    uint8_t bSourceResourceVolumeFlag;
    uint8_t bReplicaState;
    Payload::Word wExtendedDriveRebuilding;
    // Seven two-byte offset fields run from here to 1017; another one stands apart at 1024, behind
    // the total length.
    Payload::Word wOffsetToExtendedDriveFailureMap;
    Payload::Word wOffsetToExtendedReplacementDriveMap;
    Payload::Word wOffsetToExtendedActiveSpareMap;
    Payload::Word wOffsetToExtendedReplacedMarkedOKMap;
    Payload::Word wOffsetToExtendedSpareToReplaceMap;
    Payload::Word wOffsetToExtendedRemapCount;
    Payload::Word wOffsetToDriveRebuildPercentage;
    Payload::Word wMaximumPhysicalDevicesSupported;
    Payload::DWord dwTotalStructureLength;
    Payload::Word wOffsetToExtendedRedundantPathFailureMap;
    uint8_t reserved2;
    uint8_t bRedundantCablingFlags;
    // Byte-wise map at 1028 to 1043, which puts the fixed length at 1044.
    uint8_t pbBigRedundantPathFailureMap[16];
    Payload::DWord dwFixedStructureLength;
    // 1048 + 488 = 1536; fields added in front of it must shrink it by their own size.
    uint8_t reserved1[488];
};

// Three times 512 bytes, so a buffer sized for one of the 512-byte records is too small for this
// one.
static_assert(sizeof(_LOGICAL_DRIVE_STATUS) == 1536);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bUnitStatus) == 0);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, dwDriveFailureMap) == 1);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wReadErrorCount) == 5);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wWriteErrorCount) == 69);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bDriveErrorData) == 133);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bDRQTimeOutCount) == 389);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, dwBlocksLeftToRecover) == 421);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bDriveRebuilding) == 425);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wRemapCount) == 426);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, dwReplacementDriveMap) == 490);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, dwActiveSpareMap) == 494);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bSpareStatus) == 498);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bSpareToReplaceMap) == 499);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, dwReplacedMarkedOKMap) == 531);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bMediaExchanged) == 535);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bCacheFailure) == 536);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bExpandFailure) == 537);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bUnitFlags) == 538);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, pbBigDriveFailureMap) == 539);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, pwBigRemapCount) == 555);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, pbBigReplacementDriveMap) == 811);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, pbBigActiveSpareMap) == 827);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, pbBigSpareToReplaceMap) == 843);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, pbBigReplacedMarkedOKMap) == 971);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bBigDriveRebuilding) == 987);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, qwBigBlocksLeftToRecover) == 988);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wNeverAccessedLBAZonesMap) == 996);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wUnwrittenLBAZonesMap) == 998);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bSourceResourceVolumeFlag) == 1000);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bReplicaState) == 1001);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wExtendedDriveRebuilding) == 1002);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedDriveFailureMap) == 1004);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedReplacementDriveMap) == 1006);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedActiveSpareMap) == 1008);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedReplacedMarkedOKMap) == 1010);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedSpareToReplaceMap) == 1012);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedRemapCount) == 1014);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToDriveRebuildPercentage) == 1016);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wMaximumPhysicalDevicesSupported) == 1018);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, dwTotalStructureLength) == 1020);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedRedundantPathFailureMap) == 1024);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, reserved2) == 1026);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, bRedundantCablingFlags) == 1027);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, pbBigRedundantPathFailureMap) == 1028);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, dwFixedStructureLength) == 1044);
static_assert(offsetof(_LOGICAL_DRIVE_STATUS, reserved1) == 1048);

// Overwrites the buffer it is given and treats both directions alike. The caller must pass a
// non-null pointer to all 1536 bytes: the last fields converted lie near offset 1000, and no
// length is checked.
inline void convertLogicalDriveStatusByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_LOGICAL_DRIVE_STATUS *>(payload);
    // The calls follow declaration order, but each touches only its own field, so their order does
    // not affect the result.
    Payload::convertLittleEndian(record.dwDriveFailureMap);
    Payload::convertLittleEndian(record.dwBlocksLeftToRecover);
    Payload::convertLittleEndian(record.dwReplacementDriveMap);
    Payload::convertLittleEndian(record.dwActiveSpareMap);
    Payload::convertLittleEndian(record.dwReplacedMarkedOKMap);
    // Handled separately from the four-byte dwBlocksLeftToRecover above; neither value is derived
    // from the other here.
    Payload::convertLittleEndian(record.qwBigBlocksLeftToRecover);
    Payload::convertLittleEndian(record.wNeverAccessedLBAZonesMap);
    Payload::convertLittleEndian(record.wUnwrittenLBAZonesMap);
}
