/*
 * Builds a zero-filled firmware image holding a signature, a row of fixed-size device entries and,
 * behind them, the description texts the entries point to. Offsets count from the upper 64 KiB,
 * and whatever would run past the image's end is dropped without an error.
 */
#include "platform/firmware/IplImageBuilder.h"

#include "platform/firmware/FirmwareTable.h"

#include <algorithm>

namespace firmware {

namespace {

constexpr std::size_t upperHalf = 0x10000; // 0xF0000 - 0xE0000
constexpr std::size_t entrySize = 16;
constexpr char signature[] = "$IPL";

// Writes what fits of the bytes at the offset of the upper 64 KiB.
void put(std::vector<std::uint8_t> &image, std::size_t offset, const std::vector<std::uint8_t> &bytes)
{
    for (std::size_t i = 0; i < bytes.size() && upperHalf + offset + i < image.size(); ++i)
        image[upperHalf + offset + i] = bytes[i];
}

std::vector<std::uint8_t> entry(std::uint16_t type, std::uint32_t locator)
{
    std::vector<std::uint8_t> bytes(entrySize, 0);
    // Both numbers are stored low byte first, the type in bytes 0 and 1, the locator in bytes 8 to
    // 11; the rest stay zero.
    bytes[0] = static_cast<std::uint8_t>(type);
    bytes[1] = static_cast<std::uint8_t>(type >> 8);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<std::uint8_t>(locator >> (8 * i));
    return bytes;
}

} // namespace

std::vector<std::uint8_t> imageWithIplTable(std::size_t tableOffset, const std::vector<IplDevice> &devices)
{
    std::vector<std::uint8_t> image(lowMemorySize, 0);
    put(image, tableOffset, std::vector<std::uint8_t>(signature, signature + 4));
    const std::size_t entries = tableOffset + 4;
    // Room for one extra entry stays zero after the last device. With tableOffset 0x100 and two
    // devices, entries start at 0x104 and texts at 0x134.
    std::size_t text = entries + (devices.size() + 1) * entrySize;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const IplDevice &device = devices[i];
        // The high half comes from the device, the low half is the text's offset: 0xF000 and 0x134
        // give 0xF0000134.
        const std::uint32_t locator = static_cast<std::uint32_t>(device.locatorHigh) << 16 | (text & 0xFFFF);
        put(image, entries + i * entrySize, entry(device.type, locator));
        std::vector<std::uint8_t> description(device.description.begin(), device.description.end());
        description.push_back(0);
        put(image, text, description);
        text += description.size();
    }
    return image;
}

} // namespace firmware
