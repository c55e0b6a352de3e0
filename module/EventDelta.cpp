/*
 * Walks an old and a new device tree side by side and sends the consumer an event for each
 * difference found. CompareTrees handles one pair of devices, then pairs their children and calls
 * itself for each pair, with a null partner for a child found on one side only. CompareAttributes
 * and ReportDevice decide what is to be told, and both hand over to MakeEvent, which builds the
 * event and delivers it before returning. No state is kept between calls, and the consumer runs on
 * the caller's thread.
 */
#include "module/EventDelta.h"

#include "core/Vocabulary.h"

#include "foundation/Clock.h"
#include "foundation/Time.h"

#include <chrono>

namespace {

Common::string timeStampNow()
{
    // Fractions of a second are dropped, so events made within the same second carry the same
    // stamp.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Common::Clock::current().now().time_since_epoch());
    return Common::time(seconds.count()).toString();
}

} // namespace

void EventDelta::CompareTrees(Core::EventConsumerPtr consumer, Core::DevicePtr oldDevice, Core::DevicePtr newDevice)
{
    const bool hasOld = oldDevice.get() != nullptr;
    const bool hasNew = newDevice.get() != nullptr;
    if (hasOld && hasNew) {
        // The recursion passes only matched pairs or a null partner, so this test can fail only
        // for the pair given by the outside caller. Such a pair gets no event of its own, but its
        // children are still compared.
        if (oldDevice->IsSameDevice(newDevice.get()))
            CompareAttributes(consumer, oldDevice, newDevice);
    } else if (hasOld || hasNew) {
        ReportDevice(consumer, oldDevice, newDevice);
    }
    // A working copy of the new children. Matched ones are taken out, so a new child pairs with
    // one old child at most and what remains at the end is new. The new device's own list is not
    // changed.
    Core::DeviceList candidates;
    if (hasNew)
        candidates.insert(candidates.end(), newDevice->BeginChildren(), newDevice->EndChildren());
    if (hasOld) {
        for (Core::DeviceList::iterator child = oldDevice->BeginChildren(); child != oldDevice->EndChildren();
             ++child) {
            Core::DevicePtr match;
            for (Core::DeviceList::iterator it = candidates.begin(); it != candidates.end(); ++it) {
                if ((*child)->IsSameDevice(it->get())) {
                    // The match is saved before the erase, which invalidates the iterator; the
                    // break then leaves the loop before it is advanced.
                    match = *it;
                    candidates.erase(it);
                    break;
                }
            }
            // Without a match the partner is null, so the old child and its whole subtree are
            // reported as deleted, parent first.
            CompareTrees(consumer, *child, match);
        }
    }
    // The leftovers have no old counterpart; each is reported as new together with its
    // descendants, after the events of the old children.
    for (Core::DeviceList::iterator it = candidates.begin(); it != candidates.end(); ++it)
        CompareTrees(consumer, Core::DevicePtr(), *it);
}

void EventDelta::CompareAttributes(Core::EventConsumerPtr consumer, Core::DevicePtr oldDevice,
                                   Core::DevicePtr newDevice)
{
    // Holds the new attributes not yet met in the old device. From old {A=1, B=2} and new {B=3,
    // C=4}, A is sent with an empty new value, B with 2 and 3, and C, left over here, with an
    // empty old value.
    Core::AttributeMap remaining;
    for (Core::AttributeMap::const_iterator it = newDevice->BeginAttributes(); it != newDevice->EndAttributes(); ++it)
        remaining.insert(*it);
    for (Core::AttributeMap::const_iterator it = oldDevice->BeginAttributes(); it != oldDevice->EndAttributes(); ++it) {
        Core::AttributeMap::iterator now = remaining.find(it->first);
        if (now == remaining.end()) {
            MakeEvent(consumer, oldDevice, ATTR_VALUE_EVENT_QUALIFIER_CHANGED_DEVICE, it->first, it->second,
                      Core::AttributeValue());
            continue;
        }
        if (!(it->second == now->second))
            MakeEvent(consumer, oldDevice, ATTR_VALUE_EVENT_QUALIFIER_CHANGED_DEVICE, it->first, it->second,
                      now->second);
        // Erased whether or not the value changed; otherwise the loop below would report the
        // attribute again as added.
        remaining.erase(it->first);
    }
    for (Core::AttributeMap::iterator it = remaining.begin(); it != remaining.end(); ++it)
        MakeEvent(consumer, newDevice, ATTR_VALUE_EVENT_QUALIFIER_CHANGED_DEVICE, it->first, Core::AttributeValue(),
                  it->second);
}

void EventDelta::ReportDevice(Core::EventConsumerPtr consumer, Core::DevicePtr oldDevice, Core::DevicePtr newDevice)
{
    // The new device wins when both are given; at least one must be non-null, since MakeEvent
    // dereferences it.
    if (newDevice.get() != nullptr)
        MakeEvent(consumer, newDevice, ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE, "", Core::AttributeValue(),
                  Core::AttributeValue());
    else
        MakeEvent(consumer, oldDevice, ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE, "", Core::AttributeValue(),
                  Core::AttributeValue());
}

void EventDelta::MakeEvent(Core::EventConsumerPtr consumer, Core::DevicePtr device, const Common::string &qualifier,
                           const Common::string &attributeName, const Core::AttributeValue &oldValue,
                           const Core::AttributeValue &newValue)
{
    Core::AttributeSource event;
    // An empty name marks an event about the device as a whole, which carries a copy of its
    // attributes. A change event carries just the fields below.
    if (attributeName.empty()) {
        for (Core::AttributeMap::const_iterator it = device->BeginAttributes(); it != device->EndAttributes(); ++it)
            PublishAttribute(event, Core::Attribute(it->first, it->second));
    }
    PublishAttribute(event, Core::Attribute(ATTR_NAME_EVENT_TIME_STAMP, Core::AttributeValue(timeStampNow())));
    PublishAttribute(event, Core::Attribute(ATTR_NAME_TYPE, device->GetAttributeValue(ATTR_NAME_TYPE)));
    PublishAttribute(event, Core::Attribute(ATTR_NAME_EVENT_QUALIFIER, Core::AttributeValue(qualifier)));
    PublishAttribute(event, Core::Attribute(ATTR_NAME_UNIQUE_ID, device->GetAttributeValue(ATTR_NAME_UNIQUE_ID)));
    PublishAttribute(event, Core::Attribute(ATTR_NAME_ATTR_NAME, Core::AttributeValue(attributeName)));
    PublishAttribute(event, Core::Attribute(ATTR_NAME_OLD_VALUE, oldValue));
    PublishAttribute(event, Core::Attribute(ATTR_NAME_NEW_VALUE, newValue));
    consumer->OnEvent(event);
}
