#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds a 128 KiB firmware image from physical 0xE0000 whose upper 64 KiB (from 0xF0000) holds a
// "$IPL" device table at a chosen offset: the signature, then one 16-byte entry per device (its
// type, and a locator whose low 16 bits point at its description text) and a zero type that ends
// the table when it fits. The descriptions follow the table. For tests and the fuzz seeds.
namespace firmware {

struct IplDevice {
    std::uint16_t type;
    std::string description;
    // Locator bits 16-31 as the ROM carries them beside the text's offset.
    std::uint16_t locatorHigh = 0;
};

// Offsets count from 0xF0000; entries or texts that would pass the image's end are cut off there.
std::vector<std::uint8_t> imageWithIplTable(std::size_t tableOffset, const std::vector<IplDevice> &devices);

} // namespace firmware
