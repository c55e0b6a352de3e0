#pragma once

#include "core/DevicePtr.h"

namespace Core {

// A holder of devices: a device holding its children, an association holding its members.
class DeviceSubscriber {
public:
    virtual ~DeviceSubscriber() = default;
    virtual bool AddDevice(DevicePtr device) = 0;
    // The position that followed the removed entry.
    virtual DeviceList::iterator RemoveDevice(DevicePtr device) = 0;
};

} // namespace Core
