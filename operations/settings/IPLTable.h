#pragma once

#include "foundation/IString.h"
#include "foundation/Map.h"

#include <cstdint>

namespace Collection {

// The system ROM's IPL device table, found by its "$IPL" signature in the 64 KiB of firmware
// memory from 0xF0000: up to 16 entries of 16 bytes, keyed by their place in the ROM's table. A
// failed read or a missing signature keeps what the table held; a shorter table leaves the
// entries past it. One table per process, read when the boot device order loads.
class IPLTable {
public:
    struct _IPL_TABLE_ENTRY {
        uint16_t deviceType = 0;
        uint8_t locatorHigh = 0;   // locator bits 24-31
        uint8_t locatorMiddle = 0; // locator bits 19-23
        uint8_t locatorLow = 0;    // locator bits 16-17
        Common::istring typeName;
        Common::istring description;
    };

    // False when the firmware memory could not be read.
    static bool Load();
    // Any place at or past the count, 0xFF included, is the last entry; an empty table answers an
    // empty entry.
    static const _IPL_TABLE_ENTRY &EntryAt(unsigned int index);
    static unsigned int Count();

    // Fills the table from a copy of the 64 KiB; the scan of Load, apart from the read.
    static void Scan(const unsigned char *memory, uint32_t size);
};

} // namespace Collection
