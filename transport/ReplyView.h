#pragma once

#include <algorithm>
#include <cstdint>

// A device reply and the number of its bytes that can be trusted: what the reply itself claims,
// never more than the buffer that holds it. Parsers walk only through it, so a count or length
// from the device cannot carry a read past the reply.
class ReplyView {
public:
    ReplyView(const unsigned char *bytes, uint64_t claimed, uint64_t buffer)
        : bytes_(bytes), size_(std::min(claimed, buffer))
    {
    }

    uint64_t size() const { return size_; }
    // True when count bytes from offset lie within the trusted bytes.
    bool has(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
    const unsigned char *at(uint64_t offset) const { return bytes_ + offset; }
    // The byte at offset when it is trusted.
    bool byte(uint64_t offset, uint8_t &value) const
    {
        if (!has(offset, 1))
            return false;
        value = bytes_[offset];
        return true;
    }

private:
    const unsigned char *bytes_;
    uint64_t size_;
};
