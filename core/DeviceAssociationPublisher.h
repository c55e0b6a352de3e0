#pragma once

#include "core/DeviceAssociationSubscriber.h"

namespace Core {

// The way association operations hand an association to its owner. It holds nothing.
class DeviceAssociationPublisher {
public:
    virtual ~DeviceAssociationPublisher() = default;

    // The receiver's AddAssociation.
    static bool Publish(DeviceAssociationSubscriber *receiver, DeviceAssociationPtr association);
};

} // namespace Core
