#pragma once

#include "core/DevicePtr.h"
#include "core/EventConsumer.h"

// One watch that a subscription set passed to a source.
struct EventWatch {
    Core::DevicePtr device;
    Core::EventConsumerPtr consumer;
};
