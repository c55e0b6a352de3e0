#pragma once

#include "commands/payloads/Unaligned.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// Controller payloads are little-endian. Each record with numbers to convert has one converter,
// `convert<Record>ByteOrder(payload, toController)`, that command traits name as their byte-order
// hook. The conversion is its own inverse, so the direction flag only tells which way the payload
// is travelling; both directions do the same. On a little-endian host every converter leaves the
// payload as it is.
namespace Payload {

namespace detail {
inline bool byteSwapForced = false;
}

// Test-only: makes the converters swap as they would on a big-endian host, so their field lists
// can be proved on this one. The library never calls it.
inline void forceByteSwapForTests(bool forced)
{
    detail::byteSwapForced = forced;
}

inline bool convertsByteOrder()
{
    return std::endian::native == std::endian::big || detail::byteSwapForced;
}

template <typename T>
void convertLittleEndian(Unaligned<T> &field)
{
    if (!convertsByteOrder()) {
        return;
    }
    unsigned char bytes[sizeof(T)];
    const T value = field;
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    T swapped;
    std::memcpy(&swapped, bytes, sizeof(T));
    field = swapped;
}

} // namespace Payload

// The hook of the traits whose payload travels exactly as the controller sent it or as the caller
// built it.
inline void keepByteOrder(void * /*payload*/, bool /*toController*/)
{
}

// The server-name buffer of the connection-name commands is no registered record; only its 16-bit
// entry count at offset 0 is a number.
inline void convertServerNameByteOrder(void *payload, bool /*toController*/)
{
    Payload::convertLittleEndian(*static_cast<Payload::Unaligned<uint16_t> *>(payload));
}
