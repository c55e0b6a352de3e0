#pragma once

#include "foundation/CopyPtr.h"

#include <cstddef>
#include <cstring>

namespace Schema {

// A number at a byte offset of a controller reply, in the order the command layer left it. Read
// only where the reply's own length reaches: a shorter buffer (one that a caller handed over)
// reads as 0 there rather than as bytes past its end.
template <class Number, class Record>
Number replyField(const Common::copy_ptr<Record> &reply, std::size_t offset)
{
    Number value = 0;
    if (reply.get() == nullptr || offset + sizeof(Number) > reply.length())
        return value;
    std::memcpy(&value, reinterpret_cast<const unsigned char *>(reply.get()) + offset, sizeof(Number));
    return value;
}

} // namespace Schema
