/*
 * Holds a drive set as plain bytes and moves it between that buffer and a field of a controller
 * payload. SetLayout must first fix the field's place and length; LoadFrom and Locate then both
 * resolve it through FieldOffset, so reading and storing obey one bounds check, and CopyField
 * moves the bytes either way. The element functions view the same bytes as little-endian numbers,
 * one per drive. The free functions at the end derive layout and size from the limits the device
 * reports.
 */
#include "commands/DriveMap.h"

#include "foundation/ByteOrder.h"
#include "transport/BMICDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

bool DriveMap::IsSet(uint32_t position) const
{
    // Position 10 is bit 2 of byte 1, so a map of one byte reports it as clear.
    if (position / 8 >= bytes_.size()) {
        return false;
    }
    return (bytes_[position / 8] >> (position % 8) & 1) != 0;
}

DriveMap &DriveMap::SetBit(uint32_t position, bool value)
{
    if (position / 8 >= bytes_.size()) {
        return *this;
    }
    const auto bit = static_cast<unsigned char>(1u << (position % 8));
    if (value) {
        bytes_[position / 8] |= bit;
    } else {
        bytes_[position / 8] &= static_cast<unsigned char>(~bit);
    }
    return *this;
}

uint32_t DriveMap::Count() const
{
    uint32_t count = 0;
    for (const unsigned char byte : bytes_) {
        count += static_cast<uint32_t>(std::popcount(byte));
    }
    return count;
}

DriveMap &DriveMap::operator|=(const DriveMap &other)
{
    const size_t common = std::min(bytes_.size(), other.bytes_.size());
    for (size_t i = 0; i < common; ++i) {
        bytes_[i] |= other.bytes_[i];
    }
    return *this;
}

DriveMap &DriveMap::operator&=(const DriveMap &other)
{
    const size_t common = std::min(bytes_.size(), other.bytes_.size());
    for (size_t i = 0; i < common; ++i) {
        bytes_[i] &= other.bytes_[i];
    }
    return *this;
}

DriveMap &DriveMap::Invert()
{
    // Flips the padding bits too: an empty map for 33 drives has 5 bytes, and after inversion
    // Count gives 40, not 33.
    for (unsigned char &byte : bytes_) {
        byte = static_cast<unsigned char>(~byte);
    }
    return *this;
}

DriveMap &DriveMap::Clear()
{
    std::fill(bytes_.begin(), bytes_.end(), 0);
    return *this;
}

void DriveMap::Allocate()
{
    bytes_.assign(bytes_.size(), 0);
}

namespace {

// Goes through memcpy because a payload field may sit at an unaligned offset. One conversion
// serves loading and storing, since swapping bytes twice restores them.
template <class T>
void copyLittleEndian(const unsigned char *source, unsigned char *destination, T (*convert)(T))
{
    T value;
    std::memcpy(&value, source, sizeof(T));
    value = convert(value);
    std::memcpy(destination, &value, sizeof(T));
}

} // namespace

void DriveMap::CopyField(const unsigned char *source, unsigned char *destination) const
{
    if (bytes_.empty()) {
        return;
    }
    if (!integerField_) {
        std::memmove(destination, source, bytes_.size());
        return;
    }
    switch (bytes_.size()) {
    case 1:
        *destination = *source;
        break;
    case 2:
        copyLittleEndian<uint16_t>(source, destination, Common::littleEndian16);
        break;
    case 4:
        copyLittleEndian<uint32_t>(source, destination, Common::littleEndian32);
        break;
    case 8:
        copyLittleEndian<uint64_t>(source, destination, Common::littleEndian64);
        break;
    default:
        break;
    }
}

std::optional<uint64_t> DriveMap::FieldOffset(const unsigned char *payload, uint32_t payloadLength) const
{
    // With position width 0 this yields offset_ itself, so fixed and extended fields share the
    // path. With width 2, the bytes 00 04 at offset_ give position 1024.
    const std::optional<uint64_t> position = ReadInteger(payload, payloadLength, offset_, pointerWidth_);
    // Zero means absent only when it was read from a position field; a fixed field may really
    // start at offset 0.
    if (!position || (pointerWidth_ != 0 && *position == 0)) {
        return std::nullopt;
    }
    if (!Fits(*position, bytes_.size(), payloadLength)) {
        return std::nullopt;
    }
    return position;
}

unsigned char *DriveMap::Locate(unsigned char *payload, uint32_t payloadLength) const
{
    const std::optional<uint64_t> offset = FieldOffset(payload, payloadLength);
    return offset ? payload + *offset : nullptr;
}

void DriveMap::LoadFrom(const unsigned char *payload, uint32_t payloadLength)
{
    const std::optional<uint64_t> offset = FieldOffset(payload, payloadLength);
    // Without a field the bytes keep their earlier content, which is all zeros when the template
    // base has just allocated them.
    if (offset) {
        Load(payload + *offset);
    }
}

void DriveMap::SetLayout(uint32_t offset, uint32_t byteLength, bool integerField, uint8_t pointerWidth)
{
    offset_ = offset;
    integerField_ = integerField;
    pointerWidth_ = pointerWidth;
    // Resizing rather than reassigning lets a map copied from another keep its bits when a new
    // layout is applied.
    bytes_.resize(byteLength, 0);
}

std::optional<uint64_t> DriveMap::ReadInteger(const unsigned char *payload, uint32_t payloadLength, uint32_t offset,
                                              uint8_t width)
{
    if (width != 1 && width != 2 && width != 4 && width != 8) {
        return offset;
    }
    if (!Fits(offset, width, payloadLength)) {
        return std::nullopt;
    }
    uint64_t value = 0;
    // Starts at the highest byte, so 34 12 becomes 0x1234 whatever the host's byte order.
    for (unsigned i = width; i-- > 0;) {
        value = value << 8 | payload[offset + i];
    }
    return value;
}

uint64_t DriveMap::ElementAt(uint32_t index, uint32_t width) const
{
    uint64_t value = 0;
    // The product is taken in 64 bits; in 32 bits, index 0x80000000 with width 2 would wrap to 0
    // and pass the check.
    const uint64_t start = uint64_t{index} * width;
    if (start + width > bytes_.size()) {
        return 0;
    }
    for (unsigned i = width; i-- > 0;) {
        value = value << 8 | bytes_[start + i];
    }
    return value;
}

void DriveMap::SetElementAt(uint32_t index, uint32_t width, uint64_t value)
{
    const uint64_t start = uint64_t{index} * width;
    if (start + width > bytes_.size()) {
        return;
    }
    for (unsigned i = 0; i < width; ++i) {
        // Value bits above the element's width are dropped.
        bytes_[start + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

uint16_t maximumDrives(BMICDevice &device, DriveKind kind)
{
    return kind == DriveKind::logical ? device.getMaxLogicalDrives() : device.getMaxPhysicalDrives();
}

bool usesLegacyLayout(BMICDevice &device, DriveKind kind)
{
    // Exactly 32 logical or 128 physical drives still count as legacy.
    return kind == DriveKind::logical ? device.getMaxLogicalDrives() < 33 : device.getMaxPhysicalDrives() < 129;
}

uint32_t bitmapBytesForController(BMICDevice &device, DriveKind kind)
{
    constexpr uint32_t legacyLogicalBytes = 4;
    constexpr uint32_t legacyPhysicalBytes = 16;
    if (usesLegacyLayout(device, kind)) {
        return kind == DriveKind::logical ? legacyLogicalBytes : legacyPhysicalBytes;
    }
    // For example, 64 logical drives need 8 bytes and 129 physical drives need 17.
    return bitmapBytesFor(maximumDrives(device, kind));
}
