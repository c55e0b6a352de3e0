/*
 * Describes a 512-byte record of enclosure state, made of byte arrays, single bytes, eight words
 * and a nested inquiry block, and pins its layout at compile time.
 */
#pragma once

#include "commands/payloads/BoxInquiryData.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Environment of an external enclosure; travels unconverted.
struct _EXTERNAL_BOX_PARAMETERS {
    uint8_t bFanStatus[8];
    uint8_t bPowerSupplyStatus[8];
    uint8_t bVoltageRegulatorModuleStatus[8];
    uint8_t bTemperatureTripPoint;
    uint8_t bTemperatureAlarmPoint;
    uint8_t bTemperatureHysteresis;
    uint8_t reserved2;
    // Eight two-byte entries, offsets 28 to 43. With no converter here, they stay in the byte
    // order in which they were transferred.
    Payload::Word wTemperatureSensorStatus[8];
    // Must occupy exactly 36 bytes (44 to 79); a size change in the nested type breaks the offset
    // check on reserved1.
    _BOX_INQUIRY_DATA boxInquiryData;
    // 80 + 432 = 512.
    uint8_t reserved1[432];
};

static_assert(sizeof(_EXTERNAL_BOX_PARAMETERS) == 512);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, bFanStatus) == 0);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, bPowerSupplyStatus) == 8);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, bVoltageRegulatorModuleStatus) == 16);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, bTemperatureTripPoint) == 24);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, bTemperatureAlarmPoint) == 25);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, bTemperatureHysteresis) == 26);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, reserved2) == 27);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, wTemperatureSensorStatus) == 28);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, boxInquiryData) == 44);
static_assert(offsetof(_EXTERNAL_BOX_PARAMETERS, reserved1) == 80);
