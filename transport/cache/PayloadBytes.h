#pragma once

#include "transport/cache/CacheRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A payload or a recorded reply as the virtual state edits it: bytes and their count. Every read
// and write names its offset and size and is checked against the count, so no edit reaches past
// a buffer, whatever a device or a caller put in it. Numbers are little-endian, as controllers
// lay them out.
class PayloadBytes {
public:
    PayloadBytes(uint8_t *data, std::size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}
    explicit PayloadBytes(CacheBytes &bytes) : data_(bytes.data()), size_(bytes.size()) {}

    std::size_t size() const { return size_; }
    const uint8_t *data() const { return data_; }
    bool holds(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }

    // Zero outside the bytes.
    uint64_t number(std::size_t offset, std::size_t count) const
    {
        uint64_t value = 0;
        if (!holds(offset, count))
            return 0;
        for (std::size_t i = count; i-- > 0;)
            value = (value << 8) | data_[offset + i];
        return value;
    }

    void setNumber(std::size_t offset, std::size_t count, uint64_t value)
    {
        if (!holds(offset, count))
            return;
        for (std::size_t i = 0; i < count; ++i, value >>= 8)
            data_[offset + i] = static_cast<uint8_t>(value);
    }

    uint8_t byte(std::size_t offset) const { return static_cast<uint8_t>(number(offset, 1)); }

    // Copies count bytes of the source at its offset to this at mine, when both hold them.
    void copyFrom(std::size_t offset, const PayloadBytes &source, std::size_t sourceOffset, std::size_t count)
    {
        if (holds(offset, count) && source.holds(sourceOffset, count) && count != 0)
            std::memmove(data_ + offset, source.data_ + sourceOffset, count);
    }

    CacheBytes copy() const { return CacheBytes(data_, data_ + size_); }

private:
    uint8_t *data_;
    std::size_t size_;
};
