#include "module/EventSourceKivaModTreeDelta.h"

#include "core/Device.h"

bool EventSourceKivaModTreeDelta::CanWatch(Core::DevicePtr)
{
    return false;
}

void EventSourceKivaModTreeDelta::Watch(Core::AttributeMap &, Core::DevicePtr, Core::EventConsumerPtr,
                                        Core::EventContextPtr)
{
}

void EventSourceKivaModTreeDelta::Unwatch(Core::DevicePtr, Core::EventConsumerPtr)
{
}
