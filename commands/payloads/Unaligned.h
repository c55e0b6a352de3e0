#pragma once

#include <cstdint>
#include <cstring>

namespace Payload {

// A number as it lies in a packed controller payload: sizeof(T) bytes with alignment 1, read and
// written through memcpy. Records built from these need no packing pragma, and a reference to any
// field is a reference to an object of alignment 1, so no access is ever misaligned. The bytes
// are in whatever order they were left in: the controller's on arrival, the host's after the
// record's byte-order converter has run.
template <typename T>
class Unaligned {
public:
    operator T() const
    {
        T value;
        std::memcpy(&value, bytes_, sizeof(T));
        return value;
    }

    Unaligned &operator=(T value)
    {
        std::memcpy(bytes_, &value, sizeof(T));
        return *this;
    }

private:
    unsigned char bytes_[sizeof(T)];
};

// The controller interface's 16-, 32- and 64-bit numbers.
using Word = Unaligned<uint16_t>;
using DWord = Unaligned<uint32_t>;
using QWord = Unaligned<uint64_t>;

} // namespace Payload
