#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Geometry record nested in the logical-drive configuration and identity. It has no converter
// of its own: the enclosing records convert its four words.
struct _DRIVE_PARAM_TABLE {
    Payload::Word wMaxCylinders;
    uint8_t bMaxHeads;
    uint8_t bTranslationSignature;
    uint8_t bPhysSectorsPerTrack;
    Payload::Word wPreCompCylinder;
    uint8_t bMaxECCBurst;
    uint8_t bDriveControl;
    Payload::Word wMaxPhysicalCylinders;
    uint8_t bMaxPhysicalHeads;
    Payload::Word wLandingZone;
    uint8_t bSectorsPerTrack;
    uint8_t bChecksum;
};

static_assert(sizeof(_DRIVE_PARAM_TABLE) == 16);
static_assert(offsetof(_DRIVE_PARAM_TABLE, wMaxCylinders) == 0);
static_assert(offsetof(_DRIVE_PARAM_TABLE, bMaxHeads) == 2);
static_assert(offsetof(_DRIVE_PARAM_TABLE, bTranslationSignature) == 3);
static_assert(offsetof(_DRIVE_PARAM_TABLE, bPhysSectorsPerTrack) == 4);
static_assert(offsetof(_DRIVE_PARAM_TABLE, wPreCompCylinder) == 5);
static_assert(offsetof(_DRIVE_PARAM_TABLE, bMaxECCBurst) == 7);
static_assert(offsetof(_DRIVE_PARAM_TABLE, bDriveControl) == 8);
static_assert(offsetof(_DRIVE_PARAM_TABLE, wMaxPhysicalCylinders) == 9);
static_assert(offsetof(_DRIVE_PARAM_TABLE, bMaxPhysicalHeads) == 11);
static_assert(offsetof(_DRIVE_PARAM_TABLE, wLandingZone) == 12);
static_assert(offsetof(_DRIVE_PARAM_TABLE, bSectorsPerTrack) == 14);
static_assert(offsetof(_DRIVE_PARAM_TABLE, bChecksum) == 15);

// The records that nest the table (logical-drive configuration and identity) convert these four words.
inline void convertDriveParamTableWords(_DRIVE_PARAM_TABLE &record)
{
    Payload::convertLittleEndian(record.wMaxCylinders);
    Payload::convertLittleEndian(record.wPreCompCylinder);
    Payload::convertLittleEndian(record.wMaxPhysicalCylinders);
    Payload::convertLittleEndian(record.wLandingZone);
}
