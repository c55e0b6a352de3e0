/*
 * Forwards adding and removing to the subscriber's virtual methods, so the holder's class decides
 * the outcome; the subscriber must not be null.
 */
#include "core/DevicePublisher.h"

#include "core/Device.h"

namespace Core {

bool DevicePublisher::Publish(DeviceSubscriber *subscriber, DevicePtr device)
{
    return subscriber->AddDevice(device);
}

DeviceList::iterator DevicePublisher::UnpublishDevice(DeviceSubscriber *subscriber, DevicePtr device)
{
    // Lets a caller removing while it iterates carry on from here.
    return subscriber->RemoveDevice(device);
}

bool callPredicate(DeviceSubscriber *subscriber, DevicePtr device)
{
    return DevicePublisher::Publish(subscriber, device);
}

} // namespace Core
