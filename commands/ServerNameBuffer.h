#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// The connection names of host initiators that a controller keeps, as the connection-name
// commands read and write them. It is no registered payload record; only the entry count is a
// number. The count comes from the controller and may claim more entries than the buffer holds:
// readers take at most maxServerNameEntries.
struct ServerNameEntry {
    char sName[16];
    uint8_t bIdentifier[16]; // 8 binary bytes or text, as the initiator's bus type decides
};

inline constexpr unsigned maxServerNameEntries = 63;

struct ServerNameBuffer {
    Payload::Word wEntryCount;
    ServerNameEntry entries[maxServerNameEntries];
    uint8_t reserved[30];
};

static_assert(sizeof(ServerNameEntry) == 32);
static_assert(sizeof(ServerNameBuffer) == 2048);
static_assert(offsetof(ServerNameBuffer, entries) == 2);
