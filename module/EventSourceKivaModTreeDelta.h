#pragma once

#include "core/DeviceEventSource.h"

// The tree-delta event source, registered under "EVENT_SOURCE_KIVAMOD_TREE_DELTA". This component
// never subscribes to it; until its poller exists it watches nothing.
class EventSourceKivaModTreeDelta : public Core::DeviceEventSource {
public:
    bool CanWatch(Core::DevicePtr device) override;
    void Watch(Core::AttributeMap &subscription, Core::DevicePtr device, Core::EventConsumerPtr consumer,
               Core::EventContextPtr context) override;
    void Unwatch(Core::DevicePtr device, Core::EventConsumerPtr consumer) override;
};
