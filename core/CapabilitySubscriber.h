#pragma once

#include "foundation/List.h"
#include "foundation/SharedPtr.h"

namespace Core {

class Capability;

using CapabilityPtr = Common::shared_ptr<Capability>;
using CapabilityList = Common::list<CapabilityPtr>;

// What receives capability nodes: a capability's list of children.
class CapabilitySubscriber {
public:
    virtual ~CapabilitySubscriber() = default;
    virtual void AddCapability(CapabilityPtr child) = 0;
    virtual void RemoveCapability(CapabilityPtr child) = 0;
};

} // namespace Core
