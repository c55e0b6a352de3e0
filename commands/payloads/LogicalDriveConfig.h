/*
 * Lays out a logical drive's 512-byte configuration record and adjusts the byte order of selected
 * numbers in place. The struct is placed straight over the transfer buffer, so each field's
 * position is part of the format, and the assertions turn a moved field into a build error. The
 * converter works through the record from front to back and hands the embedded geometry table to
 * that table's own helper. Because conversion overwrites the buffer, code that reads the converted
 * fields has to know whether the call has already run.
 */
#pragma once

#include "commands/payloads/DriveParamTable.h"
#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// A logical drive's configuration as the controller stores it, sensed and set.
struct _LOGICAL_DRIVE_CONFIG {
    Payload::DWord dwSignature;
    Payload::Word wCPCPort;
    uint8_t bDataDistributionMode;
    uint8_t bSurfaceAnalysisControl;
    Payload::Word wPhysicalDrives;
    Payload::Word wAssignedDrives;
    Payload::Word wFaultToleranceMode;
    Payload::Word wDrivesConsumedForFaultTolerance;
    // Eight bytes, offsets 16 to 23. A count above 4,294,967,295 fits here but not in a four-byte
    // field such as dwBlocksOnVolume.
    Payload::QWord qwBigBlocksInLogicalDrive;
    Payload::Word wBlockSize;
    // Three filler bytes, 26 to 28, which together with the byte after them bring the geometry
    // table to offset 30.
    uint8_t reserved1[3];
    uint8_t bNumberOfParityGroups;
    // Embedded by value in offsets 30 to 45. Its 16-byte size is checked in its own header, and
    // growth there would move the fields from here on.
    _DRIVE_PARAM_TABLE logicalDriveParamTable;
    // Four bytes give this map 32 bits; pbBigDriveAssignmentMap further down has 16 bytes, or 128
    // bits.
    Payload::DWord dwDriveAssignmentMap;
    Payload::Word wDistribution;
    Payload::DWord dwSpareAssignmentMap;
    uint8_t bBreakUpFlags;
    uint8_t bConfigurationFlags;
    Payload::DWord dwOtherVolumeSignature;
    Payload::Word wOS;
    uint8_t bControllerOrder;
    uint8_t bAdditionalInfo;
    Payload::DWord dwDataOffset;
    uint8_t bBackedOutWriteDrives;
    uint8_t bParityDistributionMode;
    uint8_t bParityShiftFactor;
    uint8_t bBIOSDisableFlag;
    Payload::DWord dwBlocksOnVolume;
    Payload::DWord dwBlocksPerDrive;
    uint8_t bConfigModMajorVer;
    uint8_t bConfigModMinorVer;
    uint8_t bGUIMajorVer;
    uint8_t bGUIMinorVer;
    uint8_t bGUIOptions;
    uint8_t bLogicalDriveProperty;
    uint8_t bLogicalDriveAlignment;
    // Nine bytes, 89 to 97, so the big maps start at 98.
    uint8_t bScratchPad[9];
    // Held as bytes rather than as wider numbers, so this map and the next need no byte-order
    // conversion.
    uint8_t pbBigDriveAssignmentMap[16];
    uint8_t pbBigSpareAssignmentMap[16];
    uint8_t bSnapshotSourceVolume;
    uint8_t bDriveTypeMixFlag;
    // 132 + 96 = 228, the offset of the next field. Unlike the tail, this gap lies in the middle,
    // so taking bytes from it must leave the fields behind it in place.
    uint8_t reserved2[96];
    uint8_t bSnapshotResourceVolumeFlag;
    uint8_t bSnapshotRISCounter;
    Payload::Word wExtendedSnapshotSourceVolume;
    Payload::Word wOtherVolumeDriveNumber;
    // Offset 234 is not a multiple of eight, so this field relies on an eight-byte type that adds
    // no alignment padding.
    Payload::QWord qwExtendedOffsetToData;
    Payload::QWord qwExtendedBlocksPerDrive;
    // This field and the two after it are two-byte values at 250, 252 and 254, so the largest
    // value each can hold is 65,535.
    Payload::Word wOffsetToExtendedDriveAssignmentMap;
    Payload::Word wOffsetToExtendedSpareAssignmentMap;
    Payload::Word wOffsetToExtendedPhysicalDriveOrderList;
    Payload::DWord dwTotalStructureLength;
    Payload::Word wMaximumPhysicalDevicesSupported;
    Payload::Word wMaximumPhysicalDrivesPerLogicalUnit;
    Payload::DWord dwFixedStructureLength;
    // Tail of the record: 268 + 244 = 512. New fields can take their bytes from its front as long
    // as the array shrinks by the same amount.
    uint8_t reserved3[244];
};

// This total and the offsets below work together: the total catches a tail that was not resized,
// and the offsets catch fields that were swapped or widened inside the record.
static_assert(sizeof(_LOGICAL_DRIVE_CONFIG) == 512);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwSignature) == 0);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wCPCPort) == 4);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bDataDistributionMode) == 6);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bSurfaceAnalysisControl) == 7);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wPhysicalDrives) == 8);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wAssignedDrives) == 10);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wFaultToleranceMode) == 12);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wDrivesConsumedForFaultTolerance) == 14);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, qwBigBlocksInLogicalDrive) == 16);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wBlockSize) == 24);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, reserved1) == 26);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bNumberOfParityGroups) == 29);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, logicalDriveParamTable) == 30);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwDriveAssignmentMap) == 46);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wDistribution) == 50);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwSpareAssignmentMap) == 52);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bBreakUpFlags) == 56);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bConfigurationFlags) == 57);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwOtherVolumeSignature) == 58);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wOS) == 62);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bControllerOrder) == 64);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bAdditionalInfo) == 65);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwDataOffset) == 66);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bBackedOutWriteDrives) == 70);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bParityDistributionMode) == 71);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bParityShiftFactor) == 72);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bBIOSDisableFlag) == 73);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwBlocksOnVolume) == 74);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwBlocksPerDrive) == 78);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bConfigModMajorVer) == 82);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bConfigModMinorVer) == 83);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bGUIMajorVer) == 84);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bGUIMinorVer) == 85);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bGUIOptions) == 86);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bLogicalDriveProperty) == 87);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bLogicalDriveAlignment) == 88);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bScratchPad) == 89);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, pbBigDriveAssignmentMap) == 98);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, pbBigSpareAssignmentMap) == 114);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bSnapshotSourceVolume) == 130);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bDriveTypeMixFlag) == 131);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, reserved2) == 132);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bSnapshotResourceVolumeFlag) == 228);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, bSnapshotRISCounter) == 229);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wExtendedSnapshotSourceVolume) == 230);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wOtherVolumeDriveNumber) == 232);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, qwExtendedOffsetToData) == 234);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, qwExtendedBlocksPerDrive) == 242);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedDriveAssignmentMap) == 250);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedSpareAssignmentMap) == 252);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedPhysicalDriveOrderList) == 254);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwTotalStructureLength) == 256);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wMaximumPhysicalDevicesSupported) == 260);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, wMaximumPhysicalDrivesPerLogicalUnit) == 262);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, dwFixedStructureLength) == 264);
static_assert(offsetof(_LOGICAL_DRIVE_CONFIG, reserved3) == 268);

// Edits the buffer in place and ignores the direction argument, so the same fields are handled on
// a sense and on a set. The pointer must be non-null and cover the full 512 bytes. A field is
// converted only if it is named below or belongs to the geometry table; a multi-byte field added
// to the struct is not picked up automatically.
inline void convertLogicalDriveConfigByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_LOGICAL_DRIVE_CONFIG *>(payload);
    Payload::convertLittleEndian(record.dwSignature);
    Payload::convertLittleEndian(record.wCPCPort);
    Payload::convertLittleEndian(record.wPhysicalDrives);
    Payload::convertLittleEndian(record.wAssignedDrives);
    Payload::convertLittleEndian(record.wFaultToleranceMode);
    Payload::convertLittleEndian(record.wDrivesConsumedForFaultTolerance);
    // Eight bytes wide, while its neighbours are words: the same function name is used for two-,
    // four- and eight-byte fields, so the field's declared type decides the width.
    Payload::convertLittleEndian(record.qwBigBlocksInLogicalDrive);
    Payload::convertLittleEndian(record.wBlockSize);
    // Converts four words inside the table at offsets 30, 35, 39 and 42 of this record, that is,
    // 30 plus their offsets 0, 5, 9 and 12.
    convertDriveParamTableWords(record.logicalDriveParamTable);
    Payload::convertLittleEndian(record.dwDriveAssignmentMap);
    Payload::convertLittleEndian(record.wDistribution);
    Payload::convertLittleEndian(record.dwSpareAssignmentMap);
    Payload::convertLittleEndian(record.wOS);
    Payload::convertLittleEndian(record.dwDataOffset);
    Payload::convertLittleEndian(record.dwBlocksOnVolume);
    Payload::convertLittleEndian(record.dwBlocksPerDrive);
    Payload::convertLittleEndian(record.qwExtendedOffsetToData);
    Payload::convertLittleEndian(record.qwExtendedBlocksPerDrive);
}
