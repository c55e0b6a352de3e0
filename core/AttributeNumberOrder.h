#pragma once

#include "core/DevicePtr.h"

#include "foundation/String.h"

#include <cstdint>

namespace Core {

// Orders devices for Common::sort by the number in a named attribute, read by Read (an absent
// attribute reads as the empty text, so as 0). The descending flag 0 orders by rising value, any
// other by falling value. Equal values answer false, so the sort exchanges them.
template <class Number, Number (*Read)(const Common::string &)>
class AttributeNumberOrder {
public:
    AttributeNumberOrder(const Common::string &name, int descending) : name_(name), descending_(descending) {}

    bool operator()(const DevicePtr &earlier, const DevicePtr &later) const;

private:
    Common::string name_;
    int descending_;
};

// The text as an unsigned 16-bit number: "65536" reads 0 and "70000" 4464.
unsigned short readUInt16(const Common::string &text);
// The text as a signed 32-bit number taken unsigned: "-1" reads 4,294,967,295.
unsigned int readInt32Unsigned(const Common::string &text);
// The text as a signed 64-bit number taken unsigned: "-1" reads 2^64 - 1.
std::uint64_t readInt64Unsigned(const Common::string &text);

} // namespace Core
