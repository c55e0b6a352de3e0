#pragma once

#include "core/DevicePtr.h"

#include "foundation/String.h"

namespace Core {

// What is told of a device before its reenumeration starts, on the reenumerating thread under the
// reenumeration mutex and the tree lock.
class DeviceEventSubscriber {
public:
    virtual ~DeviceEventSubscriber() = default;
    virtual void Notify(DevicePtr device) = 0;
};

using DeviceEventSubscriberPtr = Common::shared_ptr<DeviceEventSubscriber>;

// The process-wide list of those subscribers, in the order added. Nothing in this component
// subscribes.
class DeviceEventPublisher {
public:
    virtual ~DeviceEventPublisher() = default;

    // Unless the same object is listed already.
    void AddSubscriber(const DeviceEventSubscriberPtr &subscriber);
    bool HasSubscriber(const DeviceEventSubscriberPtr &subscriber) const;
    // Every subscriber in order, each with its own copy of the pointer.
    void Publish(DevicePtr device);
    // Tests only, never the product: the process-wide publisher forgets every subscriber.
    void ClearSubscribersForTests() { subscribers_.clear(); }

private:
    Common::list<DeviceEventSubscriberPtr> subscribers_;
};

Common::shared_ptr<DeviceEventPublisher> deviceEventPublisher();

// Adds the subscriber for "ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE", the only event type;
// false for any other name.
bool registerDeviceEventSubscriber(const Common::string &eventType, const DeviceEventSubscriberPtr &subscriber);

} // namespace Core
