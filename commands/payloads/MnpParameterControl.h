/*
 * Defines a 128-byte block of 43 consecutive 16-bit control words and the converter that brings
 * them into or out of controller byte order. The struct is laid directly over the caller's buffer,
 * so both the field order and the field widths are part of the wire format. The assertions guard
 * that layout at compile time, while the converter names every word once in the same order. A new
 * control word therefore has to be added in three places: the struct, the assertions and the
 * converter.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// One control word per field of the monitoring statistics, in the same order.
struct _MNP_PARAMETER_CONTROL {
    // The words follow each other without gaps, so the word with zero-based position n sits at
    // offset 2n: wSeekCount has n = 11 and sits at 22. This member carries the control value for
    // the serial number, not the serial number itself.
    Payload::Word wSerialNumber;
    Payload::Word wFirmwareRevision;
    Payload::Word wProductRevision;
    Payload::Word wReferenceTime;
    Payload::Word wSectorsRead;
    Payload::Word wReadErrorsHard;
    Payload::Word wReadErrorsRetryRecovered;
    Payload::Word wReadErrorsECCCorrected;
    Payload::Word wSectorsWritten;
    Payload::Word wWriteErrorsHard;
    Payload::Word wWriteErrorsRetryRecovered;
    Payload::Word wSeekCount;
    Payload::Word wSeekErrors;
    Payload::Word wSpinCycles;
    Payload::Word wSpinUpTime;
    // The four tests are separate members and not an array, so each needs its own assertion and
    // its own conversion call.
    Payload::Word wPerformanceTest1;
    Payload::Word wPerformanceTest2;
    Payload::Word wPerformanceTest3;
    Payload::Word wPerformanceTest4;
    // Easily confused with wReallocatedSects, which follows it: this one is at offset 38, the
    // other at 40. Both have the same type, so the compiler accepts either name.
    Payload::Word wReallocationSects;
    Payload::Word wReallocatedSects;
    Payload::Word wDRQTimeouts;
    Payload::Word wOtherTimeouts;
    Payload::Word wDriveRebuildCount;
    Payload::Word wSpinRetries;
    Payload::Word wRecoversFailedRead;
    Payload::Word wRecoversFailedWrite;
    Payload::Word wFormatErrors;
    Payload::Word wSelfTestFailures;
    Payload::Word wNotReadyFailures;
    Payload::Word wRemapAbortFailures;
    Payload::Word wIRQDeglitchCount;
    Payload::Word wBusFaults;
    Payload::Word wHotPlugCount;
    Payload::Word wTrackRewriteErrors;
    Payload::Word wWriteErrorsAfterRemap;
    // A second firmware word at offset 72, distinct from wFirmwareRevision at offset 2.
    Payload::Word wBackgroundFirmwareRevision;
    Payload::Word wMediaFailures;
    Payload::Word wHardwareErrors;
    Payload::Word wAbortedCommandFailures;
    Payload::Word wSpinUpFailures;
    Payload::Word wBadTargetCount;
    Payload::Word wPredictiveFailureErrors;
    // The 43 words take 86 bytes, and 86 + 42 = 128. A word added here must take two bytes away
    // from this array.
    uint8_t reserved[42];
};

// A buffer for this block is 128 bytes, unlike the 512 of the delay and status blocks.
static_assert(sizeof(_MNP_PARAMETER_CONTROL) == 128);
// The size check alone would miss two members that changed places, because the total stays the
// same. These offset checks catch that.
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSerialNumber) == 0);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wFirmwareRevision) == 2);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wProductRevision) == 4);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wReferenceTime) == 6);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSectorsRead) == 8);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wReadErrorsHard) == 10);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wReadErrorsRetryRecovered) == 12);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wReadErrorsECCCorrected) == 14);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSectorsWritten) == 16);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wWriteErrorsHard) == 18);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wWriteErrorsRetryRecovered) == 20);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSeekCount) == 22);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSeekErrors) == 24);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSpinCycles) == 26);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSpinUpTime) == 28);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wPerformanceTest1) == 30);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wPerformanceTest2) == 32);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wPerformanceTest3) == 34);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wPerformanceTest4) == 36);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wReallocationSects) == 38);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wReallocatedSects) == 40);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wDRQTimeouts) == 42);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wOtherTimeouts) == 44);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wDriveRebuildCount) == 46);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSpinRetries) == 48);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wRecoversFailedRead) == 50);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wRecoversFailedWrite) == 52);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wFormatErrors) == 54);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSelfTestFailures) == 56);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wNotReadyFailures) == 58);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wRemapAbortFailures) == 60);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wIRQDeglitchCount) == 62);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wBusFaults) == 64);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wHotPlugCount) == 66);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wTrackRewriteErrors) == 68);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wWriteErrorsAfterRemap) == 70);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wBackgroundFirmwareRevision) == 72);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wMediaFailures) == 74);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wHardwareErrors) == 76);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wAbortedCommandFailures) == 78);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wSpinUpFailures) == 80);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wBadTargetCount) == 82);
static_assert(offsetof(_MNP_PARAMETER_CONTROL, wPredictiveFailureErrors) == 84);
// An offset of 86 also proves that no padding lies between the words.
static_assert(offsetof(_MNP_PARAMETER_CONTROL, reserved) == 86);

// Works in place on a non-null buffer of at least 86 bytes. The direction is ignored because
// reversing two bytes is its own inverse, so exactly one call is needed per crossing between host
// and controller order.
inline void convertMnpParameterControlByteOrder(void *payload, bool /*toController*/)
{
    // This has to be a reference: with a plain copy the swaps would be lost when the function
    // returns.
    auto &record = *static_cast<_MNP_PARAMETER_CONTROL *>(payload);
    // Each call touches only its own two bytes, so the order does not affect the result; keeping
    // the struct's order makes a gap easy to spot. A word left out would still compile and would
    // go unnoticed on a little-endian host. Example: 0x0102 is held as bytes 02 01 in controller
    // order, and a big-endian host needs 01 02 to read the same number.
    Payload::convertLittleEndian(record.wSerialNumber);
    Payload::convertLittleEndian(record.wFirmwareRevision);
    Payload::convertLittleEndian(record.wProductRevision);
    Payload::convertLittleEndian(record.wReferenceTime);
    Payload::convertLittleEndian(record.wSectorsRead);
    Payload::convertLittleEndian(record.wReadErrorsHard);
    Payload::convertLittleEndian(record.wReadErrorsRetryRecovered);
    Payload::convertLittleEndian(record.wReadErrorsECCCorrected);
    Payload::convertLittleEndian(record.wSectorsWritten);
    Payload::convertLittleEndian(record.wWriteErrorsHard);
    Payload::convertLittleEndian(record.wWriteErrorsRetryRecovered);
    Payload::convertLittleEndian(record.wSeekCount);
    Payload::convertLittleEndian(record.wSeekErrors);
    Payload::convertLittleEndian(record.wSpinCycles);
    Payload::convertLittleEndian(record.wSpinUpTime);
    Payload::convertLittleEndian(record.wPerformanceTest1);
    Payload::convertLittleEndian(record.wPerformanceTest2);
    Payload::convertLittleEndian(record.wPerformanceTest3);
    Payload::convertLittleEndian(record.wPerformanceTest4);
    Payload::convertLittleEndian(record.wReallocationSects);
    Payload::convertLittleEndian(record.wReallocatedSects);
    Payload::convertLittleEndian(record.wDRQTimeouts);
    Payload::convertLittleEndian(record.wOtherTimeouts);
    Payload::convertLittleEndian(record.wDriveRebuildCount);
    Payload::convertLittleEndian(record.wSpinRetries);
    Payload::convertLittleEndian(record.wRecoversFailedRead);
    Payload::convertLittleEndian(record.wRecoversFailedWrite);
    Payload::convertLittleEndian(record.wFormatErrors);
    Payload::convertLittleEndian(record.wSelfTestFailures);
    Payload::convertLittleEndian(record.wNotReadyFailures);
    Payload::convertLittleEndian(record.wRemapAbortFailures);
    Payload::convertLittleEndian(record.wIRQDeglitchCount);
    Payload::convertLittleEndian(record.wBusFaults);
    Payload::convertLittleEndian(record.wHotPlugCount);
    Payload::convertLittleEndian(record.wTrackRewriteErrors);
    Payload::convertLittleEndian(record.wWriteErrorsAfterRemap);
    Payload::convertLittleEndian(record.wBackgroundFirmwareRevision);
    Payload::convertLittleEndian(record.wMediaFailures);
    Payload::convertLittleEndian(record.wHardwareErrors);
    Payload::convertLittleEndian(record.wAbortedCommandFailures);
    Payload::convertLittleEndian(record.wSpinUpFailures);
    Payload::convertLittleEndian(record.wBadTargetCount);
    // The last word covers offsets 84 and 85; the reserved bytes after it are left alone.
    Payload::convertLittleEndian(record.wPredictiveFailureErrors);
}
