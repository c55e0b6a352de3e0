/*
 * Lays out the 256-byte statistics block of one physical drive and converts its numbers in place,
 * so that after one call they can be read as ordinary host values. The text and revision bytes are
 * left alone, because their order is the same on every host. Members are packed without padding,
 * and the conversion works through the members' own unaligned types. The struct and the list of
 * calls have to be kept in step by hand.
 */
#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Monitoring statistics of one physical drive; every number is converted.
struct _SENSE_MNP_STATISTICS {
    // The three text fields fill the first 68 bytes (20 + 8 + 40) without separators, so each has
    // to be read with its own length as the limit.
    char bSerialNumber[20];
    char bFirmwareRevision[8];
    char bProductRevision[40];
    Payload::DWord dwReferenceTime;
    // Eight bytes wide, so it can pass 4294967295, the largest value of the 32-bit counters around
    // it; keep it in a 64-bit variable.
    Payload::QWord qwSectorsRead;
    Payload::DWord dwReadErrorsHard;
    Payload::DWord dwReadErrorsRetryRecovered;
    Payload::QWord qwReadErrorsECCCorrected;
    Payload::QWord qwSectorsWritten;
    Payload::DWord dwWriteErrorsHard;
    Payload::DWord dwWriteErrorsRetryRecovered;
    Payload::QWord qwSeekCount;
    Payload::QWord qwSeekErrors;
    Payload::DWord dwSpinCycles;
    // From here the members are two bytes wide and wrap or stop at 65535 at the latest, so sums
    // over several drives need a wider type.
    Payload::Word wSpinUpTime;
    Payload::Word wPerformanceTest1;
    Payload::Word wPerformanceTest2;
    Payload::Word wPerformanceTest3;
    Payload::Word wPerformanceTest4;
    // Follows five words that start at 132, which puts it at 142, not a multiple of 4. With a
    // plain uint32_t the compiler would insert two bytes here and shift the rest of the block.
    Payload::DWord dwReallocationSectors;
    Payload::DWord dwReallocatedSectors;
    Payload::Word wDRQTimeOuts;
    Payload::Word wOtherTimeOuts;
    Payload::Word wDriveRebuildCount;
    Payload::Word wSpinRetries;
    Payload::Word wRecoversFailedRead;
    Payload::Word wRecoversFailedWrite;
    Payload::Word wFormatErrors;
    Payload::Word wSelfTestFailures;
    // Five 32-bit members run from 166 to 186, again off any multiple of 4, so do not bind a plain
    // uint32_t pointer to them.
    Payload::DWord dwNotReadyFailures;
    Payload::DWord dwRemapAbortFailures;
    Payload::DWord dwIRQDeglitchCount;
    Payload::DWord dwBusFaults;
    Payload::DWord dwHotPlugCount;
    Payload::Word wTrackRewriteErrors;
    Payload::Word wWriteErrorsAfterRemap;
    // Raw bytes, unlike the char array bFirmwareRevision of the same length; comparing the two as
    // text needs a cast and a limit of 8.
    uint8_t bBackgroundFirmwareRevision[8];
    Payload::Word wMediaFailures;
    Payload::Word wHardwareErrors;
    Payload::Word wAbortedCommandFailures;
    Payload::Word wSpinUpFailures;
    Payload::Word wBadTargetCount;
    Payload::DWord dwPredictiveFailureErrors;
    // Unused tail that brings the block to 212 + 44 = 256.
    uint8_t reserved[44];
};

// These checks guard positions and size only. They do not notice a number that has no call in the
// converter, so a new numeric member needs a line there as well.
static_assert(sizeof(_SENSE_MNP_STATISTICS) == 256);
static_assert(offsetof(_SENSE_MNP_STATISTICS, bSerialNumber) == 0);
static_assert(offsetof(_SENSE_MNP_STATISTICS, bFirmwareRevision) == 20);
static_assert(offsetof(_SENSE_MNP_STATISTICS, bProductRevision) == 28);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwReferenceTime) == 68);
static_assert(offsetof(_SENSE_MNP_STATISTICS, qwSectorsRead) == 72);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwReadErrorsHard) == 80);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwReadErrorsRetryRecovered) == 84);
static_assert(offsetof(_SENSE_MNP_STATISTICS, qwReadErrorsECCCorrected) == 88);
static_assert(offsetof(_SENSE_MNP_STATISTICS, qwSectorsWritten) == 96);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwWriteErrorsHard) == 104);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwWriteErrorsRetryRecovered) == 108);
static_assert(offsetof(_SENSE_MNP_STATISTICS, qwSeekCount) == 112);
static_assert(offsetof(_SENSE_MNP_STATISTICS, qwSeekErrors) == 120);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwSpinCycles) == 128);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wSpinUpTime) == 132);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wPerformanceTest1) == 134);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wPerformanceTest2) == 136);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wPerformanceTest3) == 138);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wPerformanceTest4) == 140);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwReallocationSectors) == 142);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwReallocatedSectors) == 146);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wDRQTimeOuts) == 150);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wOtherTimeOuts) == 152);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wDriveRebuildCount) == 154);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wSpinRetries) == 156);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wRecoversFailedRead) == 158);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wRecoversFailedWrite) == 160);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wFormatErrors) == 162);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wSelfTestFailures) == 164);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwNotReadyFailures) == 166);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwRemapAbortFailures) == 170);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwIRQDeglitchCount) == 174);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwBusFaults) == 178);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwHotPlugCount) == 182);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wTrackRewriteErrors) == 186);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wWriteErrorsAfterRemap) == 188);
static_assert(offsetof(_SENSE_MNP_STATISTICS, bBackgroundFirmwareRevision) == 190);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wMediaFailures) == 198);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wHardwareErrors) == 200);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wAbortedCommandFailures) == 202);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wSpinUpFailures) == 204);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wBadTargetCount) == 206);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwPredictiveFailureErrors) == 208);
static_assert(offsetof(_SENSE_MNP_STATISTICS, reserved) == 212);

// Runs the same swaps whichever way the block travels, hence the unnamed direction. On a
// big-endian host a second run would turn the numbers back into controller order.
inline void convertSenseMnpStatisticsByteOrder(void *payload, bool /*toController*/)
{
    // The caller vouches for the pointer and for at least 212 bytes behind it, since the last
    // number converted starts at 208 and is four bytes long.
    auto &record = *static_cast<_SENSE_MNP_STATISTICS *>(payload);
    Payload::convertLittleEndian(record.dwReferenceTime);
    // The whole eight bytes are swapped as one number. Bytes 00 00 00 00 01 00 00 00 mean
    // 4294967296; read unconverted on a big-endian host they would give 16777216.
    Payload::convertLittleEndian(record.qwSectorsRead);
    Payload::convertLittleEndian(record.dwReadErrorsHard);
    Payload::convertLittleEndian(record.dwReadErrorsRetryRecovered);
    Payload::convertLittleEndian(record.qwReadErrorsECCCorrected);
    Payload::convertLittleEndian(record.qwSectorsWritten);
    Payload::convertLittleEndian(record.dwWriteErrorsHard);
    Payload::convertLittleEndian(record.dwWriteErrorsRetryRecovered);
    Payload::convertLittleEndian(record.qwSeekCount);
    Payload::convertLittleEndian(record.qwSeekErrors);
    Payload::convertLittleEndian(record.dwSpinCycles);
    Payload::convertLittleEndian(record.wSpinUpTime);
    Payload::convertLittleEndian(record.wPerformanceTest1);
    Payload::convertLittleEndian(record.wPerformanceTest2);
    Payload::convertLittleEndian(record.wPerformanceTest3);
    Payload::convertLittleEndian(record.wPerformanceTest4);
    // The member is passed as its unaligned type, so the conversion needs no aligned address even
    // though this one lies at 142.
    Payload::convertLittleEndian(record.dwReallocationSectors);
    Payload::convertLittleEndian(record.dwReallocatedSectors);
    Payload::convertLittleEndian(record.wDRQTimeOuts);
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
    // bBackgroundFirmwareRevision, which lies just before this member, is skipped on purpose in
    // the sequence: swapping would scramble its bytes.
    Payload::convertLittleEndian(record.wMediaFailures);
    Payload::convertLittleEndian(record.wHardwareErrors);
    Payload::convertLittleEndian(record.wAbortedCommandFailures);
    Payload::convertLittleEndian(record.wSpinUpFailures);
    Payload::convertLittleEndian(record.wBadTargetCount);
    Payload::convertLittleEndian(record.dwPredictiveFailureErrors);
}
