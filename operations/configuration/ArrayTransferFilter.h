#pragma once

#include "core/DeviceOperation.h"
#include "core/Filter.h"

namespace Operations {

// Whether an array's logical drives may be carried over to other drives (replace and move): it
// has logical drives, its controllers allow a transformation, its status is OK (or only its spares
// are too small), its array controller supports the transformation, no logical drive of it has
// failed, and the operation's own description, built last, offers somewhere to go. The first
// refusal stands. The filter keeps a plain pointer to the operation that made it.
class ArrayTransferFilter : public Core::Filter {
public:
    explicit ArrayTransferFilter(Core::DeviceOperation *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override;

private:
    Core::DeviceOperation *operation_;
};

} // namespace Operations
