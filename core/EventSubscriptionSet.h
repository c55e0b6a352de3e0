#pragma once

#include "core/AttributeValue.h"
#include "core/DevicePtr.h"
#include "core/EventConsumer.h"
#include "core/EventContext.h"
#include "core/EventWatch.h"

// A client's use of the event sources: per source name, the subscription attributes for it (the
// tree-delta source reads ATTR_NAME_POLL_INTERVAL_DELAY). Names without a registered source are
// skipped without a report. Destroying the set undoes its watches and releases its sources.
class EventSubscriptionSet {
public:
    using Request = Common::map<Common::string, Core::AttributeMap>;

    explicit EventSubscriptionSet(const Request &request);
    ~EventSubscriptionSet();
    EventSubscriptionSet(const EventSubscriptionSet &) = delete;
    EventSubscriptionSet &operator=(const EventSubscriptionSet &) = delete;

    // Whether some named source can watch the device.
    bool CanWatch(Core::DevicePtr device);
    // Every named source that can watch the device gets the watch.
    void Watch(Core::DevicePtr device, Core::EventConsumerPtr consumer, Core::EventContextPtr context);

private:
    Request request_;
    Common::list<EventWatch> watches_;
};

namespace Core {

Common::shared_ptr<EventSubscriptionSet> subscribeEvents(const EventSubscriptionSet::Request &request);

} // namespace Core
