#pragma once

#include "core/Filter.h"

namespace Operations {

// Whether a new logical drive fits on an array: the controllers in order and not in HBA mode, the
// array read and in order, fewer logical drives than the controller takes (unless the question is
// about growing one that exists), a next data offset the controller can address, and room for at
// least one cylinder group of 32,130 blocks.
class FilterCreateLogicalDrive : public Core::Filter {
public:
    explicit FilterCreateLogicalDrive(bool growsExistingDrive = false) : growsExistingDrive_(growsExistingDrive) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override;

private:
    bool growsExistingDrive_;
};

} // namespace Operations
