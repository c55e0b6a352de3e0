#pragma once

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/OperationReturn.h"
#include "foundation/CopyPtr.h"

#include <cstdint>
#include <map>
#include <set>

class BMICDevice;

namespace Operations {

// What the controller holds now: the configuration of each logical drive it holds, read just
// before a write's first send. It costs the controller's identify (its count of configured
// logical drives) and one configuration read (0x50) per number the tree knows; only where those
// do not add up to the count are the other numbers read, lowest first, until they do, so an
// uninterrupted write pays a few reads, not a second discovery.
class ControllerView {
public:
    using Configurations = std::map<uint16_t, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG>>;

    // Reads the view through the facet. A read that fails stops the reading, fails the result
    // naming it and asks for the tree to be read again (as every read a write makes for itself);
    // nothing is read when the result is a failure already.
    static bool Read(BMICDevice &facet, const std::set<uint16_t> &known, ControllerView &view,
                     Core::OperationReturn &result);

    // The configured logical drives by number.
    Configurations drives;
    // Whether the numbers read account for every configured logical drive the controller counts.
    bool whole = true;
};

} // namespace Operations
