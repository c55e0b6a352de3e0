/*
 * Lays out an enclosure's alarm record byte for byte, 21 bytes without padding: three single
 * bytes, one 16-bit count and eight more (3 + 2 + 16).
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Alarm and temperature status of an enclosure.
struct _ALARM_STRUCTURE {
    uint8_t bAlarmStatus;
    uint8_t bTempStatus;
    uint8_t bValidAlarmBits;
    // Sits at the odd offset 3, which needs the unaligned Payload::Word; a plain uint16_t would
    // move to 4.
    Payload::Word wAlarmCount;
    Payload::Word wSpecificAlarmCounts[8];
};

static_assert(sizeof(_ALARM_STRUCTURE) == 21);
static_assert(offsetof(_ALARM_STRUCTURE, bAlarmStatus) == 0);
static_assert(offsetof(_ALARM_STRUCTURE, bTempStatus) == 1);
static_assert(offsetof(_ALARM_STRUCTURE, bValidAlarmBits) == 2);
static_assert(offsetof(_ALARM_STRUCTURE, wAlarmCount) == 3);
static_assert(offsetof(_ALARM_STRUCTURE, wSpecificAlarmCounts) == 5);
