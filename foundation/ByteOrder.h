#pragma once

#include <cstdint>
#include <cstring>

namespace Common {

// Controller (BMIC) payload fields are little-endian; SCSI command blocks and parameter data are
// big-endian. The host's order is tested at run time; each host-to-fixed conversion is its own
// inverse, so one function serves both directions.

inline bool isLittleEndianHost()
{
    const std::uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// The bytes of the operand in reverse order; a one-byte operand is returned unchanged.
template <class T>
T byteSwap(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned i = 0; i < sizeof(T) / 2; ++i) {
        const unsigned char kept = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = kept;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

inline std::uint16_t byteSwap16(std::uint16_t value)
{
    return byteSwap(value);
}
inline std::uint32_t byteSwap32(std::uint32_t value)
{
    return byteSwap(value);
}
inline std::uint64_t byteSwap64(std::uint64_t value)
{
    return byteSwap(value);
}

inline std::uint16_t littleEndian16(std::uint16_t value)
{
    return isLittleEndianHost() ? value : byteSwap16(value);
}
inline std::uint32_t littleEndian32(std::uint32_t value)
{
    return isLittleEndianHost() ? value : byteSwap32(value);
}
inline std::uint64_t littleEndian64(std::uint64_t value)
{
    return isLittleEndianHost() ? value : byteSwap64(value);
}
inline std::uint16_t fromLittleEndian16(std::uint16_t value)
{
    return littleEndian16(value);
}
inline std::uint32_t fromLittleEndian32(std::uint32_t value)
{
    return littleEndian32(value);
}
inline std::uint64_t fromLittleEndian64(std::uint64_t value)
{
    return littleEndian64(value);
}

inline std::uint16_t fromBigEndian16(std::uint16_t value)
{
    return isLittleEndianHost() ? byteSwap16(value) : value;
}
inline std::uint32_t toBigEndian32(std::uint32_t value)
{
    return isLittleEndianHost() ? byteSwap32(value) : value;
}
inline std::uint32_t fromBigEndian32(std::uint32_t value)
{
    return toBigEndian32(value);
}
inline std::uint64_t fromBigEndian64(std::uint64_t value)
{
    return isLittleEndianHost() ? byteSwap64(value) : value;
}

// The first byte is the most significant.
inline std::uint32_t makeBigEndian32(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    return static_cast<std::uint32_t>(b0) << 24 | static_cast<std::uint32_t>(b1) << 16 |
           static_cast<std::uint32_t>(b2) << 8 | b3;
}

// Big-endian fields in byte buffers. The width argument is what callers pass with the field; the
// copy always uses the function's own width.
inline void storeBigEndian16(unsigned char *position, int /*width*/, std::uint16_t value)
{
    position[0] = static_cast<unsigned char>(value >> 8);
    position[1] = static_cast<unsigned char>(value);
}

inline void storeBigEndian32(unsigned char *position, int /*width*/, std::uint32_t value)
{
    position[0] = static_cast<unsigned char>(value >> 24);
    position[1] = static_cast<unsigned char>(value >> 16);
    position[2] = static_cast<unsigned char>(value >> 8);
    position[3] = static_cast<unsigned char>(value);
}

inline void loadBigEndian32(const unsigned char *position, int /*width*/, std::uint32_t &value)
{
    value = makeBigEndian32(position[0], position[1], position[2], position[3]);
}

} // namespace Common
