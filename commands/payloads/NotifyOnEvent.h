/*
 * Maps a 512-byte event record to named fields and checks the position of each at compile time.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Event record of the controller. No command of this library carries it.
struct _NOTIFY_ON_EVENT {
    Payload::DWord dwRelativeControllerTime;
    Payload::Word wEventClassCode;
    Payload::Word wEventSubClassCode;
    Payload::Word wEventDetailCode;
    uint8_t bEventSpecificDataFields[64];
    // Nothing in the type guarantees a terminating null, so reading has to stop after 80
    // characters at the latest.
    char sMessage[80];
    // 74 + 80 = 154 is no multiple of four, so this field relies on the unaligned type; a plain
    // uint32_t would normally be padded to 156.
    Payload::DWord dwEventTag;
    uint8_t bEventDay;
    uint8_t bEventMonth;
    Payload::Word wEventYear;
    Payload::DWord dwEventSeconds;
    // Keeps dwKVZFlags at its place: 166 + 18 = 184.
    uint8_t reserved2[18];
    Payload::DWord dwKVZFlags;
    // The last filler, despite its lower number: 188 + 324 = 512.
    uint8_t reserved1[324];
};

static_assert(sizeof(_NOTIFY_ON_EVENT) == 512);
static_assert(offsetof(_NOTIFY_ON_EVENT, dwRelativeControllerTime) == 0);
static_assert(offsetof(_NOTIFY_ON_EVENT, wEventClassCode) == 4);
static_assert(offsetof(_NOTIFY_ON_EVENT, wEventSubClassCode) == 6);
static_assert(offsetof(_NOTIFY_ON_EVENT, wEventDetailCode) == 8);
static_assert(offsetof(_NOTIFY_ON_EVENT, bEventSpecificDataFields) == 10);
static_assert(offsetof(_NOTIFY_ON_EVENT, sMessage) == 74);
static_assert(offsetof(_NOTIFY_ON_EVENT, dwEventTag) == 154);
static_assert(offsetof(_NOTIFY_ON_EVENT, bEventDay) == 158);
static_assert(offsetof(_NOTIFY_ON_EVENT, bEventMonth) == 159);
static_assert(offsetof(_NOTIFY_ON_EVENT, wEventYear) == 160);
static_assert(offsetof(_NOTIFY_ON_EVENT, dwEventSeconds) == 162);
static_assert(offsetof(_NOTIFY_ON_EVENT, reserved2) == 166);
static_assert(offsetof(_NOTIFY_ON_EVENT, dwKVZFlags) == 184);
static_assert(offsetof(_NOTIFY_ON_EVENT, reserved1) == 188);
