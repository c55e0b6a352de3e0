#pragma once

#include "core/DeviceSubscriber.h"

namespace Core {

// The way discover operations hand the devices they find to a parent (and association operations
// hand members to an association). It holds nothing.
class DevicePublisher {
public:
    virtual ~DevicePublisher() = default;

    // The subscriber's add operation: on a device, AddChildDevice with rediscovery matching.
    static bool Publish(DeviceSubscriber *subscriber, DevicePtr device);
    // The subscriber's remove operation: on a device, DetachChild.
    static DeviceList::iterator UnpublishDevice(DeviceSubscriber *subscriber, DevicePtr device);
};

// The add operation of a subscriber, as discover operations call it.
bool callPredicate(DeviceSubscriber *subscriber, DevicePtr device);

} // namespace Core
