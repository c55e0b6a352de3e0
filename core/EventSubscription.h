#pragma once

#include "core/EventConsumer.h"
#include "core/EventContext.h"

// One consumer's watch as a device event source records it, per watched device.
struct EventSubscription {
    Core::EventConsumerPtr consumer;
    Core::EventContextPtr context;
};
