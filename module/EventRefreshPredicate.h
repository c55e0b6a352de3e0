#pragma once

#include "core/Device.h"

// How a watching thread refreshes its copy of the tree: no association operation runs and the
// write operations are only marked for rebuilding; everything else as a plain reenumeration.
class EventRefreshPredicate : public Core::Device::ReenumeratePredicate {
public:
    bool RunAssociationOperation(Core::DevicePtr, const Common::string &) const override { return false; }
    bool DeferWriteOperations() const override { return true; }
};
