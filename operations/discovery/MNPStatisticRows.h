#pragma once

#include <cstddef>
#include <cstdint>

namespace Operations {

// The monitoring counters of SENSE MNP STATISTICS that a physical drive publishes, in the order
// of publication: the attribute, the field's byte offset and width in the reply. A counter that
// reads all ones is not available, except the service time (minutes, published in hours), which
// is always published.
struct MNPStatisticRow {
    const char *name;
    std::size_t offset;
    uint8_t width; // bytes: 2, 4 or 8
};

extern const MNPStatisticRow kMNPServiceTimeRow;
extern const MNPStatisticRow kMNPCounterRows[22];

} // namespace Operations
