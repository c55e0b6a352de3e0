#pragma once

#include "core/CapabilitySubscriber.h"

namespace Core {

// The way write operations build argument descriptions: a root, classes into it, instances into
// the classes and, for arguments that exist only with one value, classes into instances.
class CapabilityPublisher {
public:
    virtual ~CapabilityPublisher() = default;

    static void PublishCapability(CapabilitySubscriber *parent, CapabilityPtr child);
};

} // namespace Core
