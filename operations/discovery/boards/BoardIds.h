#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The numeric board ids of the controller identification rows, chosen once for the whole project:
// discovery's identification tables, the simulated device-information library's fleets and the
// tests all read them from here. A board id is a PCI subsystem vendor id in the high 16 bits and a
// subsystem id in the low 16 bits; as an identification key it is written in unsigned decimal.
// The four vendor ids are invented for this project and stand for no real vendor.
namespace Boards {

inline constexpr uint16_t kMakerVendorId = 0x7A11;      // "M": the maker's own vendor id
inline constexpr uint16_t kFormerVendorId = 0x7A12;     // "F": the maker's former vendor id
inline constexpr uint16_t kChipVendorId = 0x7A13;       // "C": a chip maker's vendor id
inline constexpr uint16_t kServerLineVendorId = 0x7A14; // high half of the adapter marketing keys

constexpr uint32_t boardId(uint16_t vendorId, uint16_t subsystemId)
{
    return (static_cast<uint32_t>(vendorId) << 16) | subsystemId;
}

constexpr uint16_t vendorIdOf(uint32_t boardId)
{
    return static_cast<uint16_t>(boardId >> 16);
}

// One row per code name (the text after ATTR_VALUE_CONTROLLER_NAME_), its ids in the order the
// identification table inserts them. MELQUAR lists its first maker id twice because the
// identification table inserts that id twice; every other id appears once in the whole table.
struct BoardIdRow {
    std::string_view codeName;
    std::size_t count;
    std::array<uint32_t, 7> ids;

    constexpr std::span<const uint32_t> boardIds() const { return {ids.data(), count}; }
};

namespace Detail {
constexpr uint32_t m(uint16_t subsystemId)
{
    return boardId(kMakerVendorId, subsystemId);
}
constexpr uint32_t f(uint16_t subsystemId)
{
    return boardId(kFormerVendorId, subsystemId);
}
constexpr uint32_t c(uint16_t subsystemId)
{
    return boardId(kChipVendorId, subsystemId);
}
} // namespace Detail

// In the order of the identification table. MORVANE's row is inserted after the product-id rows
// there, which this table of board ids does not hold.
inline constexpr BoardIdRow kBoardIdRows[] = {
    {"MELQUAR",
     7,
     {Detail::c(0x1001), Detail::m(0x4001), Detail::m(0x4002), Detail::m(0x4003), Detail::m(0x4004), Detail::m(0x4005),
      Detail::m(0x4001)}},
    {"VEXMOR", 1, {Detail::m(0x4010)}},
    {"QUELLOR", 1, {Detail::m(0x4011)}},
    {"PRUVEL", 1, {Detail::m(0x4012)}},
    {"JAVRIN", 1, {Detail::m(0x4013)}},
    {"CRASSEL", 1, {Detail::m(0x4014)}},
    {"SOBREK", 1, {Detail::m(0x4020)}},
    {"PIRROW", 1, {Detail::m(0x4021)}},
    {"TAZZIK", 1, {Detail::m(0x4022)}},
    {"LURVIK", 1, {Detail::m(0x4023)}},
    {"ZIBBET", 1, {Detail::m(0x4024)}},
    {"YELBOCK", 1, {Detail::m(0x4025)}},
    {"NIMBREL", 1, {Detail::m(0x4026)}},
    {"ROSTIV", 1, {Detail::m(0x4030)}},
    {"HESK_DOVAN", 1, {Detail::m(0x4031)}},
    {"KOLVISH", 1, {Detail::m(0x4032)}},
    {"VORLU", 1, {Detail::m(0x4033)}},
    {"QUORREL", 1, {Detail::m(0x4034)}},
    {"BRIXOL", 1, {Detail::m(0x4040)}},
    {"ULTHANE", 1, {Detail::m(0x4041)}},
    {"YARVO_T", 1, {Detail::m(0x4035)}},
    {"YONDRA", 1, {Detail::m(0x4050)}},
    {"KELDO", 1, {Detail::m(0x4051)}},
    {"ICH10R_AHCI_SOFTWARE_RAID", 1, {Detail::m(0x4060)}},
    {"OSKVAR", 1, {Detail::f(0x2001)}},
    {"DRAVITH", 1, {Detail::f(0x2002)}},
    {"STROVAN", 1, {Detail::f(0x2003)}},
    {"OSSA_TREL", 1, {Detail::f(0x2004)}},
    {"QUEN_DARO", 1, {Detail::f(0x2005)}},
    {"JEXEN",
     6,
     {Detail::f(0x2010), Detail::f(0x2011), Detail::f(0x2012), Detail::f(0x2013), Detail::f(0x2014),
      Detail::f(0x2015)}},
    {"WENDRIX", 1, {Detail::f(0x2020)}},
    {"TOBRENN", 1, {Detail::f(0x2021)}},
    {"ZANDLE", 1, {Detail::f(0x2022)}},
    {"FENZOR", 1, {Detail::f(0x2023)}},
    {"MORVANE", 2, {Detail::m(0x4070), Detail::m(0x4071)}},
};

// The row of a code name, or null.
constexpr const BoardIdRow *findBoardIdRow(std::string_view codeName)
{
    for (const BoardIdRow &row : kBoardIdRows) {
        if (row.codeName == codeName)
            return &row;
    }
    return nullptr;
}

// The code name that a board id identifies, or an empty view.
constexpr std::string_view codeNameOf(uint32_t id)
{
    for (const BoardIdRow &row : kBoardIdRows) {
        for (uint32_t candidate : row.boardIds()) {
            if (candidate == id)
                return row.codeName;
        }
    }
    return {};
}

} // namespace Boards
