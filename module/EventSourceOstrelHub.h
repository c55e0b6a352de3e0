#pragma once

#include "core/DeviceEventSource.h"

// The device-information library's event source, registered under "EVENT_SOURCE_OSTREL_HUB".
// This component never subscribes to it; until its callback thread exists it watches nothing.
class EventSourceOstrelHub : public Core::DeviceEventSource {
public:
    bool CanWatch(Core::DevicePtr device) override;
    void Watch(Core::AttributeMap &subscription, Core::DevicePtr device, Core::EventConsumerPtr consumer,
               Core::EventContextPtr context) override;
    void Unwatch(Core::DevicePtr device, Core::EventConsumerPtr consumer) override;
};
