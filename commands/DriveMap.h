#pragma once

#include "foundation/CopyPtr.h"

#include <cstdint>
#include <optional>
#include <vector>

class BMICDevice;

// A set of one controller's drives as a bitmap: position n is bit n % 8 of byte n / 8. Besides
// its bytes a map knows where its field sits in a payload (offset, or the offset of a position
// field of 2 or 4 bytes that holds the field's place) and whether the field is one little-endian
// integer, so that the field maps can read it out of a reply and store it into a payload. A map
// is a value: copies never share bytes. Every walk into a payload is bounded by the payload's
// length, and a position taken from a payload is checked before anything is read or written.
class DriveMap {
public:
    // No bytes, offset 0, integer field, position width 0.
    DriveMap() = default;
    DriveMap(const DriveMap &) = default;
    DriveMap &operator=(const DriveMap &) = default;
    virtual ~DriveMap() = default;

    // 8 per byte; the per-drive arrays of the field maps answer their element count instead.
    virtual uint32_t BitCount() const { return 8 * ByteLength(); }

    // Positions beyond the bytes read as clear and are never written.
    bool IsSet(uint32_t position) const;
    DriveMap &SetBit(uint32_t position, bool value);
    DriveMap &ClearBit(uint32_t position) { return SetBit(position, false); }
    uint32_t Count() const;
    // Bytewise over the shorter of the two maps; the longer map's other bytes stay.
    DriveMap &operator|=(const DriveMap &other);
    DriveMap &operator&=(const DriveMap &other);
    DriveMap &Invert();
    DriveMap &Clear();
    // Equal lengths and equal bytes; where the field sits is not compared.
    bool operator==(const DriveMap &other) const { return bytes_ == other.bytes_; }

    // New zeroed bytes of the map's length.
    void Allocate();
    // Copies one field of the map's length: byte for byte, or, for an integer field of 1, 2, 4 or
    // 8 bytes, as one little-endian number; an integer field of another length copies nothing.
    void CopyField(const unsigned char *source, unsigned char *destination) const;
    void Load(const unsigned char *source) { CopyField(source, bytes_.data()); }
    void CopyTo(unsigned char *destination) const { CopyField(bytes_.data(), destination); }

    // The map's field in a payload of the given length: at the fixed offset, or at the position
    // that the payload's position field holds. Null when the field does not lie wholly inside the
    // payload, or when a position field holds 0 (the payload has no extended area).
    unsigned char *Locate(unsigned char *payload, uint32_t payloadLength) const;
    // Where Locate finds the field, as an offset from the payload's start.
    std::optional<uint64_t> FieldOffset(const unsigned char *payload, uint32_t payloadLength) const;
    void LoadFrom(const unsigned char *payload, uint32_t payloadLength);
    template <class Record>
    void LoadFrom(const Common::copy_ptr<Record> &payload)
    {
        LoadFrom(reinterpret_cast<const unsigned char *>(payload.get()), payload.length());
    }

    const unsigned char *Bytes() const { return bytes_.data(); }
    unsigned char *Bytes() { return bytes_.data(); }
    uint32_t ByteLength() const { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t Offset() const { return offset_; }
    bool IsIntegerField() const { return integerField_; }
    uint8_t PointerWidth() const { return pointerWidth_; }

protected:
    // Where the field sits and how long it is. The bytes keep what they hold, cut or padded with
    // zeros to the new length.
    void SetLayout(uint32_t offset, uint32_t byteLength, bool integerField, uint8_t pointerWidth);

    // The little-endian number of 1, 2, 4 or 8 bytes at offset; any other width gives the
    // offset itself. Nothing when the number does not lie inside the payload.
    static std::optional<uint64_t> ReadInteger(const unsigned char *payload, uint32_t payloadLength, uint32_t offset,
                                               uint8_t width);
    static bool Fits(uint64_t offset, uint64_t size, uint32_t payloadLength) { return offset + size <= payloadLength; }

    // Element index of a per-drive array of elements of the given width, little-endian in the
    // map's bytes as in the payload. Indices beyond the bytes read as 0 and are never written.
    uint64_t ElementAt(uint32_t index, uint32_t width) const;
    void SetElementAt(uint32_t index, uint32_t width, uint64_t value);

private:
    std::vector<unsigned char> bytes_;
    uint32_t offset_ = 0;
    bool integerField_ = true;
    uint8_t pointerWidth_ = 0;
};

// The drives a map counts. A controller of at most 32 logical and 128 physical drives uses the
// fixed legacy fields of every payload; a larger one extended fields whose place the payload
// itself holds.
enum class DriveKind { logical, physical };

uint16_t maximumDrives(BMICDevice &device, DriveKind kind);
bool usesLegacyLayout(BMICDevice &device, DriveKind kind);

inline uint32_t bitmapBytesFor(uint32_t driveCount)
{
    return (driveCount + 7) / 8;
}

// The width of a plain map of the controller's drives: the legacy field's 4 or 16 bytes, or one
// bit per supported drive beyond the legacy limits.
uint32_t bitmapBytesForController(BMICDevice &device, DriveKind kind);
