/*
 * Checks how a local controller's identity key is chosen from its serial numbers, its slot, its
 * PCI location and finally its handle. Each case describes a location, which record() turns into
 * the host record, and points to a subsystem reply made by serials(), or to none. The rules are
 * tried in that order and the first one to give a text decides, so a case for a later rule must
 * leave the earlier ones without a value.
 */
#include "operations/discovery/ControllerIdentityKey.h"
#include "operations/discovery/boards/BoardIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The board whose slot-based keys end in "b"; plainBoard is the contrast that gets no such ending.
const uint32_t suffixBoard = Boards::findBoardIdRow("DRAVITH")->boardIds()[0];
const uint32_t plainBoard = Boards::findBoardIdRow("KOLVISH")->boardIds()[0];

// The defaults stand for a location about which nothing is known, so a case names just the fields
// it needs. Designated initialisers must follow the declaration order of these members.
struct Location {
    uint32_t locationKind = 1;
    uint16_t slot = 255;
    uint16_t cell[5] = {}; // cabinet, cell, I/O cabinet, I/O bay, I/O chassis
    uint32_t boardId = plainBoard;
    uint16_t domain = 65535;
    uint8_t bus = 255, device = 255, function = 255;
};

OSTREL_HOST_DEVICE_INFO record(const Location &location)
{
    OSTREL_HOST_DEVICE_INFO info{};
    info.busType = 2;
    info.locationKind = location.locationKind;
    info.slot = location.slot;
    info.cabinet = location.cell[0];
    info.cell = location.cell[1];
    info.ioCabinet = location.cell[2];
    info.ioBay = location.cell[3];
    info.ioChassis = location.cell[4];
    info.pciBoardId = location.boardId;
    // The default 65535 becomes -1 in the signed field, which is how an unknown domain reaches the
    // code under test.
    info.pciDomain = static_cast<int16_t>(location.domain);
    info.pciBus = location.bus;
    info.pciDevice = location.device;
    info.pciFunction = location.function;
    return info;
}

// Copies the characters without a terminator into a zeroed reply. A shorter text is therefore
// ended by the zeros, while one as long as the field has no end mark; a longer one must not be
// passed.
_SUBSYSTEM_PARAMETERS serials(const char *controller, const char *cache)
{
    _SUBSYSTEM_PARAMETERS reply{};
    std::memcpy(reply.sControllerSerialNumber, controller, std::strlen(controller));
    std::memcpy(reply.sCacheSerialNumber, cache, std::strlen(cache));
    return reply;
}

TEST(ControllerIdentityKey, TheFirstRuleThatGivesATextWins)
{
    // Wider than 32 bits on purpose: the last case expects all of it in decimal, 78187493520,
    // where the lower 32 bits alone would give 878082192.
    void *const handle = reinterpret_cast<void *>(0x1234567890ULL);
    const _SUBSYSTEM_PARAMETERS blank = serials("   \t", "");
    struct Case {
        const char *name;
        Location location;
        const _SUBSYSTEM_PARAMETERS *subsystem;
        std::string key;
    };
    const _SUBSYSTEM_PARAMETERS named = serials("  SIMCTL001 ", "CACHE9");
    const _SUBSYSTEM_PARAMETERS cacheOnly = serials("", " CACHE9\r\n");
    const _SUBSYSTEM_PARAMETERS full = serials("0123456789ABCDEF0123456789ABCDEF", "");
    // For a cell-based location the five cell numbers follow the slot in array order, and the "b"
    // of the suffix board comes after them, at the very end. An unknown domain drops out together
    // with its separator, but an unknown function leaves the separator standing, as in "0_4_0_".
    const Case cases[] = {
        {"controller serial, trimmed", {.slot = 5}, &named, "SIMCTL001"},
        {"cache serial when the controller's is blank", {.slot = 5}, &cacheOnly, "CACHE9"},
        {"a serial that fills its field", {}, &full, "0123456789ABCDEF0123456789ABCDEF"},
        {"serials of a reply that never came", {.slot = 5}, nullptr, "slot_5"},
        {"blank serials, slot", {.slot = 5}, &blank, "slot_5"},
        {"slot of the suffix board", {.slot = 5, .boardId = suffixBoard}, &blank, "slot_5b"},
        {"cell-based location", {.locationKind = 0, .slot = 3, .cell = {0, 1, 0, 2, 7}}, &blank, "slot_3_0_1_0_2_7"},
        {"cell-based location of the suffix board",
         {.locationKind = 0, .slot = 3, .cell = {0, 1, 0, 2, 7}, .boardId = suffixBoard},
         &blank,
         "slot_3_0_1_0_2_7b"},
        {"unknown slot falls to the PCI location",
         {.slot = 255, .domain = 0, .bus = 4, .device = 0, .function = 0},
         &blank,
         "0_4_0_0"},
        {"unknown PCI function leaves the separator",
         {.locationKind = 2, .domain = 0, .bus = 4, .device = 0, .function = 255},
         &blank,
         "0_4_0_"},
        {"unknown domain is left out", {.bus = 4, .device = 1, .function = 2}, &blank, "4_1_2"},
        {"nothing known gives the handle in full", {}, &blank, "78187493520"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localControllerIdentityKey(handle, record(c.location), c.subsystem).c_str(), c.key);
    }
}

} // namespace
