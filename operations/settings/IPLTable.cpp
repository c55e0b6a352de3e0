/*
 * Copies a stretch of firmware memory, looks for the signature and decodes the entries behind it
 * into one static map that lookups answer from. Scan works only on the copy it is given, including
 * the description texts the entries point to. It writes entry by entry and does not clear the map
 * first, so a second scan replaces places and removes none.
 */
#include "operations/settings/IPLTable.h"

#include "operations/settings/BootDeviceTypeNames.h"
#include "operations/settings/BootTablesReset.h"
#include "operations/settings/SystemRomVariables.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Collection {

namespace {

constexpr uint64_t kRomAddress = 0xF0000;
constexpr uint32_t kRomSize = 0x10000;
constexpr uint32_t kEntrySize = 16;
constexpr unsigned int kMaximumEntries = 16;
constexpr char kSignature[] = "$IPL";

Common::map<unsigned int, IPLTable::_IPL_TABLE_ENTRY> &entries()
{
    static Common::map<unsigned int, IPLTable::_IPL_TABLE_ENTRY> map;
    return map;
}

// The text from the offset up to its NUL or the end of the copy.
Common::istring textAt(const unsigned char *memory, uint32_t size, uint32_t offset)
{
    if (offset >= size)
        return Common::istring();
    const unsigned char *start = memory + offset;
    // A text without a NUL ends with the copy, so nothing behind it is read.
    const unsigned char *end = std::find(start, memory + size, 0);
    return Common::istring(reinterpret_cast<const char *>(start), static_cast<int>(end - start));
}

IPLTable::_IPL_TABLE_ENTRY entryOf(const unsigned char *memory, uint32_t size, const unsigned char *raw)
{
    IPLTable::_IPL_TABLE_ENTRY entry;
    entry.deviceType = static_cast<uint16_t>(raw[0] | raw[1] << 8);
    // The locator is little-endian and its low 16 bits are the offset of the description in the
    // copy. For 0x02092345 the high part is 2, the middle 1, the low 1, and the text starts at
    // 0x2345.
    const uint32_t locator = static_cast<uint32_t>(raw[8]) | static_cast<uint32_t>(raw[9]) << 8 |
                             static_cast<uint32_t>(raw[10]) << 16 | static_cast<uint32_t>(raw[11]) << 24;
    entry.locatorHigh = static_cast<uint8_t>(locator >> 24);
    entry.locatorMiddle = static_cast<uint8_t>(locator >> 19 & 0x1F);
    entry.locatorLow = static_cast<uint8_t>(locator >> 16 & 0x03);
    // Only the low byte of the device type selects the name.
    entry.typeName = BootDeviceTypeNames::NameOf(static_cast<unsigned char>(entry.deviceType));
    entry.description = textAt(memory, size, locator & 0xFFFF);
    return entry;
}

} // namespace

bool IPLTable::Load()
{
    BootDeviceTypeNames::NameOf(0);
    std::vector<unsigned char> memory(kRomSize, 0);
    if (!ReadSystemFirmware(kRomAddress, memory.data(), kRomSize))
        return false;
    Scan(memory.data(), kRomSize);
    return true;
}

void IPLTable::Scan(const unsigned char *memory, uint32_t size)
{
    if (size < 4)
        return;
    uint32_t found = 0;
    while (found + 4 <= size && std::memcmp(memory + found, kSignature, 4) != 0)
        ++found;
    if (found + 4 > size)
        return;
    for (unsigned int position = 0; position < kMaximumEntries; ++position) {
        // Entries follow the 4 signature bytes directly: with the signature at 0x100, entry 0
        // starts at 0x104 and entry 1 at 0x114.
        const uint64_t start = uint64_t{found} + 4 + uint64_t{position} * kEntrySize;
        if (start + kEntrySize > size)
            return;
        const unsigned char *raw = memory + start;
        // A device type of 0 ends the table, so the map's keys run from 0 without a gap.
        if ((raw[0] | raw[1]) == 0)
            return;
        entries()[position] = entryOf(memory, size, raw);
    }
}

const IPLTable::_IPL_TABLE_ENTRY &IPLTable::EntryAt(unsigned int index)
{
    static const _IPL_TABLE_ENTRY empty;
    if (entries().empty())
        return empty;
    // The map is not empty here, so the subtraction cannot wrap. As keys have no gaps, the clamped
    // index always names an existing entry: with 5 entries, 0xFF gives entry 4.
    const unsigned int last = Count() - 1;
    return entries()[std::min(index, last)];
}

unsigned int IPLTable::Count()
{
    return entries().size();
}

void ClearIplTableForTests()
{
    entries().clear();
}

} // namespace Collection
