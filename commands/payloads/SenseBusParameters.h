/*
 * Describes one bus or port and its enclosure in a packed block of 1024 bytes, and converts a
 * single word of it, wConnectionFlags, in place. Some information has both a narrow member near
 * the start and a wider one further on, such as wHotPlugCount with 32 entries and wBigHotPlugCount
 * with 256. The other multi-byte numbers pass through untouched, so a big-endian host finds their
 * bytes as the controller sent them. Many members lie at odd offsets, which works only because
 * their types carry no alignment.
 */
#pragma once

#include "commands/payloads/AlarmStructure.h"
#include "commands/payloads/BoxInquiryData.h"
#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// One bus or port with the enclosure behind it. Only `wConnectionFlags` is converted.
struct _SENSE_BUS_PARAMETERS {
    // Has to stay exactly 36 bytes long, since bInquiryValid follows at 36; a change to the nested
    // type moves the whole block and trips the checks below.
    _BOX_INQUIRY_DATA boxInquiryData;
    uint8_t bInquiryValid;
    // Starts at the odd offset 37. A plain uint32_t would be moved to 40 and no longer match the
    // bytes received.
    Payload::DWord dwInstalledDriveMap;
    // One word for each of 32 entries, as many as dwInstalledDriveMap has bits; it spans 41 to
    // 105.
    Payload::Word wHotPlugCount[32];
    uint8_t bPhysicalBox;
    uint8_t reserved3;
    // Takes 21 bytes, from 107 to 128, which puts wConnectionFlags on an even offset. The
    // converter below does not look inside it.
    _ALARM_STRUCTURE alarmData;
    Payload::Word wConnectionFlags;
    uint8_t bSCSIDeviceRevision;
    uint8_t bFanStatus;
    uint8_t bMoreInquiryData[64];
    Payload::DWord dwSCSIDeviceType;
    Payload::DWord dwBusMap;
    Payload::DWord dwInterruptCount;
    Payload::DWord dwUltraBusFaults;
    uint8_t bSCSIInitiatorID;
    uint8_t bSCSITargetID;
    char sPhysicalPort[2];
    // Sixteen bytes give room for 128 one-bit entries, against 32 in dwInstalledDriveMap. Being a
    // byte array, it reads the same on hosts of either byte order.
    uint8_t pbBigInstalledDriveMap[16];
    uint8_t pbBigBusMap[16];
    uint8_t pbBigBoxMap[16];
    uint8_t bInstalledBoxMap;
    uint8_t bMoreConnectionFlags;
    uint8_t bBayCount;
    uint8_t bExpanderCount;
    char sChassisSerialNumber[40];
    Payload::DWord dwFastBusFaults;
    Payload::DWord dwUltra2BusFaults;
    Payload::DWord dwUltra3BusFaults;
    Payload::DWord dwUltra320BusFaults;
    uint8_t bSEPCount;
    uint8_t bSEPDeviceTypes[16];
    // The 16 one-byte types before it start at 325, so these words begin at the odd offset 341;
    // take them by value through their own type rather than through a uint16_t pointer.
    Payload::Word wSEPDeviceNumbers[16];
    Payload::Word wExpanderDeviceNumbers[16];
    // Not converted here: little-endian bytes 00 04 mean 1024, while a big-endian host reading
    // this member directly sees 4.
    Payload::Word wOffsetToExtendedInstalledDriveMap;
    Payload::Word wOffsetToExtendedBusMap;
    Payload::Word wOffsetToExtendedBoxMap;
    // A single byte that brings dwTotalStructureLength from 411 to 412.
    uint8_t reserved2;
    Payload::DWord dwTotalStructureLength;
    Payload::Word wOffsetToElementTypeModules;
    Payload::Word wMaximumPhysicalDevicesSupported;
    uint8_t bIOModulePresentMap;
    uint8_t bActiveIOModuleNumber;
    uint8_t bIOModuleFailureMap;
    uint8_t bRedundantPathPresentMap;
    uint8_t bRedundantPathFailureMap;
    uint8_t bActivePathNumber;
    // The eight ports are separate two-character members, not an array, and have no room for a
    // terminator after two characters. Port n lies at 426 + 2 * (n - 1), so port 3 is at 430.
    char sMultiPathPort1[2];
    char sMultiPathPort2[2];
    char sMultiPathPort3[2];
    char sMultiPathPort4[2];
    char sMultiPathPort5[2];
    char sMultiPathPort6[2];
    char sMultiPathPort7[2];
    char sMultiPathPort8[2];
    // The boxes follow the ports in the same numbering, one byte each: box n lies at 442 + (n -
    // 1), so box 3 is at 444.
    uint8_t bMultiPathBox1;
    uint8_t bMultiPathBox2;
    uint8_t bMultiPathBox3;
    uint8_t bMultiPathBox4;
    uint8_t bMultiPathBox5;
    uint8_t bMultiPathBox6;
    uint8_t bMultiPathBox7;
    uint8_t bMultiPathBox8;
    // Has 256 bits, the same number as wBigHotPlugCount has entries.
    uint8_t pbZonedInEnclosureBayMap[32];
    Payload::DWord dwFixedStructureLength;
    // Takes 512 bytes, half of the block, from 486 to 998.
    Payload::Word wBigHotPlugCount[256];
    // Completes the block: 998 + 26 = 1024. Only these bytes are left for new members at the end.
    uint8_t reserved1[26];
};

// The checks stop the build when a member or a nested type changes size, which would otherwise
// make every later member read the wrong bytes without any error.
static_assert(sizeof(_SENSE_BUS_PARAMETERS) == 1024);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, boxInquiryData) == 0);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bInquiryValid) == 36);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwInstalledDriveMap) == 37);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wHotPlugCount) == 41);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bPhysicalBox) == 105);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, reserved3) == 106);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, alarmData) == 107);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wConnectionFlags) == 128);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bSCSIDeviceRevision) == 130);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bFanStatus) == 131);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMoreInquiryData) == 132);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwSCSIDeviceType) == 196);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwBusMap) == 200);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwInterruptCount) == 204);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwUltraBusFaults) == 208);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bSCSIInitiatorID) == 212);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bSCSITargetID) == 213);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sPhysicalPort) == 214);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, pbBigInstalledDriveMap) == 216);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, pbBigBusMap) == 232);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, pbBigBoxMap) == 248);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bInstalledBoxMap) == 264);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMoreConnectionFlags) == 265);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bBayCount) == 266);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bExpanderCount) == 267);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sChassisSerialNumber) == 268);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwFastBusFaults) == 308);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwUltra2BusFaults) == 312);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwUltra3BusFaults) == 316);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwUltra320BusFaults) == 320);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bSEPCount) == 324);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bSEPDeviceTypes) == 325);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wSEPDeviceNumbers) == 341);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wExpanderDeviceNumbers) == 373);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wOffsetToExtendedInstalledDriveMap) == 405);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wOffsetToExtendedBusMap) == 407);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wOffsetToExtendedBoxMap) == 409);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, reserved2) == 411);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwTotalStructureLength) == 412);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wOffsetToElementTypeModules) == 416);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wMaximumPhysicalDevicesSupported) == 418);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bIOModulePresentMap) == 420);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bActiveIOModuleNumber) == 421);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bIOModuleFailureMap) == 422);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bRedundantPathPresentMap) == 423);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bRedundantPathFailureMap) == 424);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bActivePathNumber) == 425);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sMultiPathPort1) == 426);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sMultiPathPort2) == 428);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sMultiPathPort3) == 430);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sMultiPathPort4) == 432);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sMultiPathPort5) == 434);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sMultiPathPort6) == 436);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sMultiPathPort7) == 438);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, sMultiPathPort8) == 440);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMultiPathBox1) == 442);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMultiPathBox2) == 443);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMultiPathBox3) == 444);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMultiPathBox4) == 445);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMultiPathBox5) == 446);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMultiPathBox6) == 447);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMultiPathBox7) == 448);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, bMultiPathBox8) == 449);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, pbZonedInEnclosureBayMap) == 450);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, dwFixedStructureLength) == 482);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, wBigHotPlugCount) == 486);
static_assert(offsetof(_SENSE_BUS_PARAMETERS, reserved1) == 998);

// The flag for the direction is unused, since the same byte swap leads from controller to host
// order and back. Call it once per transfer.
inline void convertSenseBusParametersByteOrder(void *payload, bool /*toController*/)
{
    // The payload is taken as it is, without a null or size check; it must hold at least 130
    // bytes, the end of wConnectionFlags.
    auto &record = *static_cast<_SENSE_BUS_PARAMETERS *>(payload);
    // Bytes 34 12 become 0x1234 on any host; unconverted, a big-endian host would see 0x3412.
    Payload::convertLittleEndian(record.wConnectionFlags);
}
