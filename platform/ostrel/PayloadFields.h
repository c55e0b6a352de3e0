#pragma once

#include "commands/payloads/Unaligned.h"
#include "platform/ostrel/TargetModel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace OstrelSim {

// Helpers that fill the fields of a reply: texts padded as the field wants them, drive maps, the
// multipath block, big-endian SCSI numbers.
namespace PayloadFields {

// Copies the text into a character field, cut to its width; the rest takes the pad character.
template <std::size_t N>
void putText(char (&field)[N], const std::string &text, char pad = '\0')
{
    std::fill(std::begin(field), std::end(field), pad);
    std::copy_n(text.begin(), std::min(text.size(), N), field);
}

template <std::size_t N>
void putBytes(uint8_t (&field)[N], std::span<const uint8_t> bytes)
{
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), field);
}

// Sets the bit of each number that fits a map of `bytes` bytes at `map` (bit n of byte n / 8).
inline void setMapBits(uint8_t *map, std::size_t bytes, const std::vector<uint16_t> &numbers)
{
    for (uint16_t number : numbers) {
        if (number / 8u < bytes)
            map[number / 8] |= static_cast<uint8_t>(1u << (number % 8));
    }
}

// A drive map of 32 drives as its double word.
inline uint32_t driveMapWord(const std::vector<uint16_t> &numbers)
{
    uint8_t bytes[4] = {};
    setMapBits(bytes, sizeof bytes, numbers);
    return static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
}

// A drive map in its two legacy forms: the 32-drive double word and the 128-drive byte field.
inline void putLegacyDriveMap(Payload::DWord &map32, uint8_t (&map128)[16], const std::vector<uint16_t> &numbers)
{
    map32 = driveMapWord(numbers);
    setMapBits(map128, sizeof map128, numbers);
}

inline std::vector<uint8_t> driveMap(std::size_t bytes, const std::vector<uint16_t> &numbers)
{
    std::vector<uint8_t> map(bytes);
    setMapBits(map.data(), bytes, numbers);
    return map;
}

// A map over `count` drives in its extended form: one bit per drive, (count + 7) / 8 bytes.
inline std::size_t extendedMapBytes(uint16_t count)
{
    return (count + 7u) / 8u;
}

// The 27-byte multipath block that bus and identify replies share: present map, failure map,
// active path number, eight 2-character ports and eight boxes.
inline void putPathBlock(uint8_t *block, const std::vector<TargetPath> &paths, uint8_t active)
{
    constexpr std::size_t kPorts = 3;
    constexpr std::size_t kBoxes = kPorts + 16;
    for (std::size_t i = 0; i < paths.size() && i < 8; ++i) {
        block[0] |= static_cast<uint8_t>(1u << i);
        if (paths[i].failed)
            block[1] |= static_cast<uint8_t>(1u << i);
        std::copy_n(paths[i].port.begin(), std::min<std::size_t>(paths[i].port.size(), 2), block + kPorts + 2 * i);
        block[kBoxes + i] = paths[i].box;
    }
    if (!paths.empty())
        block[2] = active;
}

inline uint32_t bigEndian(std::span<const uint8_t> bytes, std::size_t at, std::size_t width)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

inline void putBigEndian(uint8_t *at, uint32_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

} // namespace PayloadFields
} // namespace OstrelSim
