/*
 * Describes a controller's subsystem as one fixed record of 1600 bytes, to be overlaid on the raw
 * buffer. Identification strings come first, then the port counts with two groups of eight port
 * records, then two more groups with additional port data, and last temperatures and firmware
 * revisions. Every field has a fixed place whatever the port counts say. The assertions tie the
 * layout to the sizes of the two included port record types, so a change in either of them stops
 * the build here.
 */
#pragma once

#include "commands/payloads/AdditionalPhysicalPortInfo.h"
#include "commands/payloads/PhysicalPortInfo.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// The controller's subsystem: serial numbers, ports, temperatures. Travels unconverted; its
// total-length field stands inside the record, before the additional port records.
struct _SUBSYSTEM_PARAMETERS {
    uint8_t bControllerSlotNumber;
    // Alignment-1 fields get no padding from the compiler, so gaps have to be spelled out. These
    // three bytes put the first string at 1 + 3 = 4.
    uint8_t reserved4[3];
    // This and the other text fields are plain arrays of fixed width. The type does not promise a
    // terminating null, so reading has to stop at the array size: a 32-character value would fill
    // this one completely.
    char sChassisSerialNumber[32];
    uint8_t bPortName[8];
    char sControllerSerialNumber[32];
    char sCacheSerialNumber[32];
    uint8_t bLinkedPortName[8];
    char sLinkedControllerSerialNumber[32];
    char sLinkedCacheSerialNumber[32];
    char sSystemBoardSerialNumber[32];
    char sPowerBackplaneSerialNumber[32];
    char sSCSIDriveBackplaneSerialNumber[32];
    char sFanModuleSerialNumber[32];
    char sPowerSupply0SerialNumber[32];
    char sPowerSupply1SerialNumber[32];
    char sPowerBayFanModuleSerialNumber[32];
    // Half as wide as the serial numbers around it: 404 + 16 = 420. A helper that assumes 32 bytes
    // would run on into the next two fields.
    char sFibreDaughterBoardSerialNumber[16];
    char bNodeName[8];
    char sDriveBackplane1SerialNumber[32];
    char sFanModule1SerialNumber[32];
    // The two counts stand apart from the arrays they go with, which have eight slots each. Code
    // that uses a count as a loop bound must also stop at eight.
    uint8_t bInternalPortCount;
    uint8_t bExternalPortCount;
    uint8_t reserved3[2];
    // Eight records of 12 bytes: 496 + 8 * 12 = 592, where the external ports begin.
    _PHYSICAL_PORT_INFO internalPortInfo[8];
    _PHYSICAL_PORT_INFO externalPortInfo[8];
    char sProductID[16];
    // Read straight from the buffer, this gives the bytes in the order in which they arrived,
    // because no converter runs on this record.
    Payload::DWord dwTotalStructureLength;
    // Eight records of 32 bytes, from 708 to 964. They are kept apart from internalPortInfo, so
    // the data of one group of ports is spread over two arrays.
    _ADDITIONAL_PHYSICAL_PORT_INFO additionalInternalPortInfo[8];
    _ADDITIONAL_PHYSICAL_PORT_INFO additionalExternalPortInfo[8];
    uint8_t bControllerTemperature;
    uint8_t bCacheModuleTemperature;
    uint8_t bSupercapTemperature;
    uint8_t reserved2[1];
    uint8_t sHBAFirmwareRev[16];
    uint8_t sHBAModeOptionROMRev[16];
    // Brings the record to 1256 + 344 = 1600 bytes.
    uint8_t reserved1[344];
};

static_assert(sizeof(_SUBSYSTEM_PARAMETERS) == 1600);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bControllerSlotNumber) == 0);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, reserved4) == 1);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sChassisSerialNumber) == 4);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bPortName) == 36);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sControllerSerialNumber) == 44);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sCacheSerialNumber) == 76);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bLinkedPortName) == 108);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sLinkedControllerSerialNumber) == 116);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sLinkedCacheSerialNumber) == 148);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sSystemBoardSerialNumber) == 180);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sPowerBackplaneSerialNumber) == 212);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sSCSIDriveBackplaneSerialNumber) == 244);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sFanModuleSerialNumber) == 276);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sPowerSupply0SerialNumber) == 308);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sPowerSupply1SerialNumber) == 340);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sPowerBayFanModuleSerialNumber) == 372);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sFibreDaughterBoardSerialNumber) == 404);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bNodeName) == 420);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sDriveBackplane1SerialNumber) == 428);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sFanModule1SerialNumber) == 460);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bInternalPortCount) == 492);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bExternalPortCount) == 493);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, reserved3) == 494);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, internalPortInfo) == 496);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, externalPortInfo) == 592);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sProductID) == 688);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, dwTotalStructureLength) == 704);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, additionalInternalPortInfo) == 708);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, additionalExternalPortInfo) == 964);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bControllerTemperature) == 1220);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bCacheModuleTemperature) == 1221);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, bSupercapTemperature) == 1222);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, reserved2) == 1223);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sHBAFirmwareRev) == 1224);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, sHBAModeOptionROMRev) == 1240);
static_assert(offsetof(_SUBSYSTEM_PARAMETERS, reserved1) == 1256);
