/*
 * Lays out the 1536-byte surface-analysis status and converts two of its numbers in place. Arrays
 * of fixed size come first, followed by larger ones whose names contain Big, then offsets, lengths
 * and device limits that describe data beyond the fixed part. The record is used for both sensing
 * and setting, so one converter serves both directions. All fields have alignment 1, and the
 * assertions hold each of them to its offset.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Surface-analysis state, sensed and set with the same layout. Its offset fields are
// 32-bit, unlike those of most records.
struct _SURFACE_STATUS {
    Payload::Word wCurrentDrive;
    // The arrays with names in pb, pw and pdw are stored in place; none of them is a pointer. A
    // byte copy of the record therefore copies all of their contents.
    uint8_t pbCurrentHead[32];
    Payload::Word pwCurrentCylinder[32];
    Payload::Word wTimerRemaining;
    // One of the two fields the converter handles. It has the same width as wDelay in
    // _SURFACE_DELAY but lies at offset 100, not 0, so the two records cannot stand in for each
    // other.
    Payload::Word wSurfaceDelay;
    // Starts at 102, which is not a multiple of four. Taking a uint32_t pointer into this array
    // would be a misaligned access; elements have to be read through their own type.
    Payload::DWord pdwCurrentBlock[32];
    uint8_t pbSurfaceAnalysisStatus[8];
    Payload::DWord pdwInconsistentBlock[8];
    Payload::DWord pdwSurfaceAnalysisPassTime[32];
    Payload::DWord pdwSurfaceAnalysisPassCount[32];
    Payload::Word pwControllerResets[32];
    Payload::DWord pdwBlocksReassigned[32];
    // Has 128 elements where pdwCurrentBlock has 32, so an index valid here can be out of range
    // there. It alone takes 512 bytes, from 718 to 1230.
    Payload::DWord pdwBigCurrentBlock[128];
    // Four times the eight bytes of pbSurfaceAnalysisStatus; pdwBigInconsistentBlock grows in the
    // same proportion, from 8 to 32 elements.
    uint8_t pbBigSurfaceAnalysisStatus[32];
    Payload::DWord pdwBigInconsistentBlock[32];
    Payload::Word wCurrentVolume;
    uint8_t bInitializationPercentageComplete;
    uint8_t reserved2;
    // First of seven offsets in a row, at 1394 to 1421. Five more follow after the lengths and
    // device limits, so the offsets do not form one array that could be walked with a single
    // index.
    Payload::DWord dwOffsetToExtendedSurfaceAnalysisStatus;
    Payload::DWord dwOffsetToExtendedSurfaceAnalysisPassTime;
    Payload::DWord dwOffsetToExtendedSurfaceAnalysisPassCount;
    Payload::DWord dwOffsetToExtendedControllerResets;
    Payload::DWord dwOffsetToExtendedBlocksReassigned;
    Payload::DWord dwOffsetToExtendedInconsistentBlock;
    Payload::DWord dwOffsetToExtendedCurrentBlock;
    Payload::DWord dwTotalStructureLength;
    Payload::Word wMaximumLogicalDevicesSupported;
    Payload::Word wMaximumPhysicalDevicesSupported;
    // Separate from dwTotalStructureLength: the record carries one length for the fixed part and
    // one for the whole.
    Payload::DWord dwFixedStructureLength;
    Payload::DWord dwOffsetToVolumeParityInconsistenciesRepaired;
    Payload::DWord dwOffsetToDriveParityInconsistenciesRepaired;
    Payload::DWord dwOffsetToManualSurfaceControl;
    Payload::DWord dwOffsetToControllerSurfaceAnalysis;
    Payload::DWord dwOffsetToVolumeSurfaceAnalysis;
    uint8_t reserved1[82];
};

static_assert(sizeof(_SURFACE_STATUS) == 1536);
static_assert(offsetof(_SURFACE_STATUS, wCurrentDrive) == 0);
static_assert(offsetof(_SURFACE_STATUS, pbCurrentHead) == 2);
static_assert(offsetof(_SURFACE_STATUS, pwCurrentCylinder) == 34);
static_assert(offsetof(_SURFACE_STATUS, wTimerRemaining) == 98);
static_assert(offsetof(_SURFACE_STATUS, wSurfaceDelay) == 100);
static_assert(offsetof(_SURFACE_STATUS, pdwCurrentBlock) == 102);
static_assert(offsetof(_SURFACE_STATUS, pbSurfaceAnalysisStatus) == 230);
static_assert(offsetof(_SURFACE_STATUS, pdwInconsistentBlock) == 238);
static_assert(offsetof(_SURFACE_STATUS, pdwSurfaceAnalysisPassTime) == 270);
static_assert(offsetof(_SURFACE_STATUS, pdwSurfaceAnalysisPassCount) == 398);
static_assert(offsetof(_SURFACE_STATUS, pwControllerResets) == 526);
static_assert(offsetof(_SURFACE_STATUS, pdwBlocksReassigned) == 590);
static_assert(offsetof(_SURFACE_STATUS, pdwBigCurrentBlock) == 718);
static_assert(offsetof(_SURFACE_STATUS, pbBigSurfaceAnalysisStatus) == 1230);
static_assert(offsetof(_SURFACE_STATUS, pdwBigInconsistentBlock) == 1262);
static_assert(offsetof(_SURFACE_STATUS, wCurrentVolume) == 1390);
static_assert(offsetof(_SURFACE_STATUS, bInitializationPercentageComplete) == 1392);
static_assert(offsetof(_SURFACE_STATUS, reserved2) == 1393);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToExtendedSurfaceAnalysisStatus) == 1394);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToExtendedSurfaceAnalysisPassTime) == 1398);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToExtendedSurfaceAnalysisPassCount) == 1402);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToExtendedControllerResets) == 1406);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToExtendedBlocksReassigned) == 1410);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToExtendedInconsistentBlock) == 1414);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToExtendedCurrentBlock) == 1418);
static_assert(offsetof(_SURFACE_STATUS, dwTotalStructureLength) == 1422);
static_assert(offsetof(_SURFACE_STATUS, wMaximumLogicalDevicesSupported) == 1426);
static_assert(offsetof(_SURFACE_STATUS, wMaximumPhysicalDevicesSupported) == 1428);
static_assert(offsetof(_SURFACE_STATUS, dwFixedStructureLength) == 1430);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToVolumeParityInconsistenciesRepaired) == 1434);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToDriveParityInconsistenciesRepaired) == 1438);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToManualSurfaceControl) == 1442);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToControllerSurfaceAnalysis) == 1446);
static_assert(offsetof(_SURFACE_STATUS, dwOffsetToVolumeSurfaceAnalysis) == 1450);
static_assert(offsetof(_SURFACE_STATUS, reserved1) == 1454);

// Converts wCurrentDrive and wSurfaceDelay only. The remaining numbers keep the byte order they
// had in the buffer, so code that starts to use another field has to take its order into account.
inline void convertSurfaceStatusByteOrder(void *payload, bool /*toController*/)
{
    auto &record = *static_cast<_SURFACE_STATUS *>(payload);
    Payload::convertLittleEndian(record.wCurrentDrive);
    Payload::convertLittleEndian(record.wSurfaceDelay);
}
