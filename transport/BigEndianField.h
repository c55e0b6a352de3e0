#pragma once

#include <cstdint>
#include <cstring>

// Multi-byte fields of CDBs and SCSI parameter data are big-endian and of any width from 1 to 8
// bytes (the 24-bit buffer offsets and lengths of WRITE BUFFER among them); one helper reads and
// writes them all.
inline void putBigEndian(unsigned char *field, uint64_t value, unsigned width)
{
    for (unsigned i = width; i > 0; --i) {
        field[i - 1] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

inline uint64_t getBigEndian(const unsigned char *field, unsigned width)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = (value << 8) | field[i];
    return value;
}

// Rewrites a big-endian field of a reply in place in the host's order, as the replies are
// handed on to their readers.
template <class T>
void convertBigEndianInPlace(unsigned char *field)
{
    const T value = static_cast<T>(getBigEndian(field, sizeof(T)));
    std::memcpy(field, &value, sizeof value);
}

// Reads a field that a reply holds in the host's order (after convertBigEndianInPlace).
template <class T>
T loadHostOrder(const unsigned char *field)
{
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// Rewrites a field held in the host's order as big-endian, for parameter data that goes out.
template <class T>
void convertToBigEndianInPlace(unsigned char *field)
{
    putBigEndian(field, loadHostOrder<T>(field), sizeof(T));
}
