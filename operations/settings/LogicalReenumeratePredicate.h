#pragma once

#include "core/Device.h"

// The policy of a logical reenumeration: below an array controller or storage system only the
// logical configuration is rediscovered. There only the array and initiator discovery run and
// the existing children are kept; arrays and logical drives are descended into and drop and
// rediscover their own children; enclosures, physical drives and other branches stay untouched.
class LogicalReenumeratePredicate : public Core::Device::ReenumeratePredicate {
public:
    bool RunDiscoverOperation(Core::DevicePtr device, const Common::string &name) const override;
    bool Descend(Core::DevicePtr device) const override;
    bool OfferWriteOperation(Core::DevicePtr device, const Common::string &name) const override;
    bool DropMissingChildren(Core::DevicePtr device) const override;
};
