/*
 * Keeps one process-wide list of subscribers and notifies them in turn of a device. Subscribers
 * come in through registerDeviceEventSubscriber, which checks the event type before it adds to the
 * shared list.
 */
#include "core/DeviceEventPublisher.h"

#include "core/Device.h"

#include "core/Vocabulary.h"

namespace Core {

void DeviceEventPublisher::AddSubscriber(const DeviceEventSubscriberPtr &subscriber)
{
    if (!HasSubscriber(subscriber))
        subscribers_.push_back(subscriber);
}

bool DeviceEventPublisher::HasSubscriber(const DeviceEventSubscriberPtr &subscriber) const
{
    return Common::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end();
}

void DeviceEventPublisher::Publish(DevicePtr device)
{
    for (DeviceEventSubscriberPtr &subscriber : subscribers_)
        subscriber->Notify(device);
}

Common::shared_ptr<DeviceEventPublisher> deviceEventPublisher()
{
    // Built on the first call; later calls hand out the same object, so registration and
    // publishing meet on one list.
    static const Common::shared_ptr<DeviceEventPublisher> publisher(new DeviceEventPublisher());
    return publisher;
}

bool registerDeviceEventSubscriber(const Common::string &eventType, const DeviceEventSubscriberPtr &subscriber)
{
    if (!(eventType == ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE))
        return false;
    // The answer is true also for a subscriber listed before, which keeps its single entry.
    deviceEventPublisher()->AddSubscriber(subscriber);
    return true;
}

} // namespace Core
