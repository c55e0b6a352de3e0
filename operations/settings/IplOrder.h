#pragma once

#include "foundation/String.h"

#include <vector>

namespace Collection {

// The system ROM's boot device order, the variable "VZBIPL": 16 bytes, each a place in the ROM's
// IPL table (IPLTable), 0xFF for an empty slot. One per process; it loads with a fresh scan of the
// IPL table on first use and again after each write of this system, failed or not. Only reads that
// answered load it: after a failed one it lists nothing, and the next call reads again.
class IplOrder {
public:
    // Null once the order is loaded; else what could not be read, as an operation names it.
    static const char *Load();
    // The type names in boot order, empty slots skipped; a name repeats once per device.
    static std::vector<Common::string> ListNames();
    // Moves the first slot whose device carries the name to the front and writes the order: true
    // when the write succeeded, false also when no slot carries the name (nothing written).
    static bool MoveToFront(const Common::string &typeName);
    // Reorders the buffer only.
    static void MoveIndexToFront(unsigned int position);
};

} // namespace Collection
