/*
 * Lays out the 160-byte record of monitoring thresholds and converts its numbers between
 * little-endian order and the host's. The record is overlaid on a raw buffer: its fields have
 * alignment 1, so the compiler adds no padding, and the assertions pin each offset at compile
 * time. The converter rewrites that same buffer in place, after data arrives and before fields are
 * read, or after fields are filled in and before the data is sent. Adding or resizing a field
 * means changing the struct, the assertions and the converter together.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Thresholds for the monitoring statistics.
struct _SENSE_MNP_THRESHOLDS {
    Payload::Word wThresholdFlags;
    // Starts at offset 2, right after a 16-bit field. A plain uint32_t would be moved up to offset
    // 4 and shift everything behind it, which is why the field types are the byte-array wrappers
    // and not built-in integers.
    Payload::DWord dwReferenceTime;
    Payload::DWord dwReadErrorsHard;
    Payload::DWord dwReadErrorsRetryRecovered;
    // One of two 64-bit counters among 16- and 32-bit ones. It takes bytes 14 to 21, so the next
    // field begins at 22; reading it through a uint32_t would lose the upper half.
    Payload::QWord qwReadErrorsECCCorrected;
    Payload::DWord dwWriteErrorsHard;
    Payload::DWord dwWriteErrorsRetryRecovered;
    Payload::QWord qwSeekErrors;
    Payload::DWord dwSpinCycles;
    Payload::Word wSpinUpTime;
    Payload::Word wPerformanceTest1;
    Payload::Word wPerformanceTest2;
    Payload::Word wPerformanceTest3;
    Payload::Word wPerformanceTest4;
    Payload::DWord dwReallocatedSectors;
    Payload::Word wDRQTimeouts;
    Payload::Word wOtherTimeOuts;
    Payload::Word wDriveRebuildCount;
    Payload::Word wSpinRetries;
    Payload::Word wRecoversFailedRead;
    Payload::Word wRecoversFailedWrite;
    Payload::Word wFormatErrors;
    Payload::Word wSelfTestFailures;
    Payload::DWord dwNotReadyFailures;
    Payload::DWord dwRemapAbortFailures;
    Payload::DWord dwIRQDeglitchCount;
    Payload::DWord dwBusFaults;
    Payload::DWord dwHotPlugCount;
    Payload::Word wTrackRewriteErrors;
    Payload::Word wWriteErrorsAfterRemap;
    Payload::Word wMediaFailures;
    Payload::Word wHardwareErrors;
    Payload::Word wAbortedCommandFailures;
    Payload::Word wSpinUpFailures;
    Payload::Word wBadTargetCount;
    Payload::DWord dwMaxPredictiveFailureErrors;
    // Fills the record up to its fixed size: the last number ends at 106 + 4 = 110, and 110 + 50 =
    // 160. A new field has to be taken out of this array, so that the total stays the same.
    uint8_t reserved[50];
};

// The size check catches a change in total length, while the offset checks below catch two fields
// of equal size being swapped, which would leave the total at 160.
static_assert(sizeof(_SENSE_MNP_THRESHOLDS) == 160);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wThresholdFlags) == 0);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwReferenceTime) == 2);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwReadErrorsHard) == 6);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwReadErrorsRetryRecovered) == 10);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, qwReadErrorsECCCorrected) == 14);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwWriteErrorsHard) == 22);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwWriteErrorsRetryRecovered) == 26);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, qwSeekErrors) == 30);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwSpinCycles) == 38);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wSpinUpTime) == 42);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wPerformanceTest1) == 44);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wPerformanceTest2) == 46);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wPerformanceTest3) == 48);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wPerformanceTest4) == 50);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwReallocatedSectors) == 52);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wDRQTimeouts) == 56);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wOtherTimeOuts) == 58);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wDriveRebuildCount) == 60);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wSpinRetries) == 62);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wRecoversFailedRead) == 64);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wRecoversFailedWrite) == 66);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wFormatErrors) == 68);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wSelfTestFailures) == 70);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwNotReadyFailures) == 72);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwRemapAbortFailures) == 76);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwIRQDeglitchCount) == 80);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwBusFaults) == 84);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwHotPlugCount) == 88);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wTrackRewriteErrors) == 92);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wWriteErrorsAfterRemap) == 94);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wMediaFailures) == 96);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wHardwareErrors) == 98);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wAbortedCommandFailures) == 100);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wSpinUpFailures) == 102);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, wBadTargetCount) == 104);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, dwMaxPredictiveFailureErrors) == 106);
static_assert(offsetof(_SENSE_MNP_THRESHOLDS, reserved) == 110);

// The direction flag is unnamed because both directions need the same steps: little-endian
// conversion either leaves the bytes alone or reverses them, and reversing is its own inverse. For
// the same reason a second call on one buffer would undo the first on a big-endian host.
inline void convertSenseMnpThresholdsByteOrder(void *payload, bool /*toController*/)
{
    // Nothing is checked here: the caller must pass a non-null pointer to at least 160 writable
    // bytes. The buffer may start at any address, since the record has alignment 1.
    auto &record = *static_cast<_SENSE_MNP_THRESHOLDS *>(payload);
    // Each number is converted on its own, so the order of these calls does not matter, but a
    // number left out would keep its little-endian bytes and read wrongly on a big-endian host.
    // The calls follow the declaration order to make the two lists easy to compare.
    Payload::convertLittleEndian(record.wThresholdFlags);
    Payload::convertLittleEndian(record.dwReferenceTime);
    Payload::convertLittleEndian(record.dwReadErrorsHard);
    Payload::convertLittleEndian(record.dwReadErrorsRetryRecovered);
    Payload::convertLittleEndian(record.qwReadErrorsECCCorrected);
    Payload::convertLittleEndian(record.dwWriteErrorsHard);
    Payload::convertLittleEndian(record.dwWriteErrorsRetryRecovered);
    Payload::convertLittleEndian(record.qwSeekErrors);
    Payload::convertLittleEndian(record.dwSpinCycles);
    Payload::convertLittleEndian(record.wSpinUpTime);
    Payload::convertLittleEndian(record.wPerformanceTest1);
    Payload::convertLittleEndian(record.wPerformanceTest2);
    Payload::convertLittleEndian(record.wPerformanceTest3);
    Payload::convertLittleEndian(record.wPerformanceTest4);
    Payload::convertLittleEndian(record.dwReallocatedSectors);
    Payload::convertLittleEndian(record.wDRQTimeouts);
    Payload::convertLittleEndian(record.wOtherTimeOuts);
    Payload::convertLittleEndian(record.wDriveRebuildCount);
    Payload::convertLittleEndian(record.wSpinRetries);
    Payload::convertLittleEndian(record.wRecoversFailedRead);
    Payload::convertLittleEndian(record.wRecoversFailedWrite);
    Payload::convertLittleEndian(record.wFormatErrors);
    Payload::convertLittleEndian(record.wSelfTestFailures);
    Payload::convertLittleEndian(record.dwNotReadyFailures);
    Payload::convertLittleEndian(record.dwRemapAbortFailures);
    Payload::convertLittleEndian(record.dwIRQDeglitchCount);
    Payload::convertLittleEndian(record.dwBusFaults);
    Payload::convertLittleEndian(record.dwHotPlugCount);
    Payload::convertLittleEndian(record.wTrackRewriteErrors);
    Payload::convertLittleEndian(record.wWriteErrorsAfterRemap);
    Payload::convertLittleEndian(record.wMediaFailures);
    Payload::convertLittleEndian(record.wHardwareErrors);
    Payload::convertLittleEndian(record.wAbortedCommandFailures);
    Payload::convertLittleEndian(record.wSpinUpFailures);
    Payload::convertLittleEndian(record.wBadTargetCount);
    // The last number in the record. The reserved bytes after it have no byte order to convert and
    // pass through as they are.
    Payload::convertLittleEndian(record.dwMaxPredictiveFailureErrors);
}
