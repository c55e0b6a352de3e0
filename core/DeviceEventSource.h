#pragma once

#include "core/AttributeValue.h"
#include "core/DevicePtr.h"
#include "core/EventConsumer.h"
#include "core/EventContext.h"
#include "core/EventSource.h"

namespace Core {

// A source that watches devices for changes. The subscription table's lock is held around every
// call; a source takes its own lock inside, after it.
class DeviceEventSource : public EventSource {
public:
    virtual bool CanWatch(DevicePtr device) = 0;
    virtual void Watch(AttributeMap &subscription, DevicePtr device, EventConsumerPtr consumer,
                       EventContextPtr context) = 0;
    virtual void Unwatch(DevicePtr device, EventConsumerPtr consumer) = 0;
};

} // namespace Core
