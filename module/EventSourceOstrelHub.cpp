#include "module/EventSourceOstrelHub.h"

#include "core/Device.h"

bool EventSourceOstrelHub::CanWatch(Core::DevicePtr)
{
    return false;
}

void EventSourceOstrelHub::Watch(Core::AttributeMap &, Core::DevicePtr, Core::EventConsumerPtr, Core::EventContextPtr)
{
}

void EventSourceOstrelHub::Unwatch(Core::DevicePtr, Core::EventConsumerPtr)
{
}
