#pragma once

#include "core/Filter.h"

namespace Operations {

// Whether a new array may be made under a storage system or array controller: not in HBA mode,
// not a remote location, the controllers in order, fewer arrays and fewer logical drives than the
// controller's logical-drive limit, and at least one unassigned drive to make it of.
class FilterCreateArray : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};

} // namespace Operations
