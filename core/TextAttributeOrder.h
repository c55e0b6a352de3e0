#pragma once

#include "core/DevicePtr.h"

#include "foundation/String.h"

namespace Core {

// Orders devices for Common::sort by the text of a named attribute, byte by byte (an absent
// attribute reads as the empty text, so comes first). The descending flag 0 orders by rising text,
// any other by falling text. Equal texts answer false, so the sort exchanges them.
class TextAttributeOrder {
public:
    TextAttributeOrder(const Common::string &name, int descending) : name_(name), descending_(descending) {}

    bool operator()(const DevicePtr &earlier, const DevicePtr &later) const;

private:
    Common::string name_;
    int descending_;
};

} // namespace Core
