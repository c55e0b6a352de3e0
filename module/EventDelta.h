#pragma once

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/EventConsumer.h"

// Turns the difference between two states of a subtree into events for one consumer: one per new
// device, per deleted device (each with the device's attributes) and per changed attribute (with
// the old and the new value). A device's own events come before its children's. Attribute values
// are compared by held type and value, so the number 5 and the text "5" differ.
class EventDelta : public Core::AttributePublisher {
public:
    // Either device may be null.
    void CompareTrees(Core::EventConsumerPtr consumer, Core::DevicePtr oldDevice, Core::DevicePtr newDevice);
    void CompareAttributes(Core::EventConsumerPtr consumer, Core::DevicePtr oldDevice, Core::DevicePtr newDevice);
    void ReportDevice(Core::EventConsumerPtr consumer, Core::DevicePtr oldDevice, Core::DevicePtr newDevice);
    // Builds one event, hands it to the consumer and drops it; empty texts are left out.
    void MakeEvent(Core::EventConsumerPtr consumer, Core::DevicePtr device, const Common::string &qualifier,
                   const Common::string &attributeName, const Core::AttributeValue &oldValue,
                   const Core::AttributeValue &newValue);
};
