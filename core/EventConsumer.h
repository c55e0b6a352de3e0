#pragma once

#include "core/AttributeSource.h"

#include "foundation/SharedPtr.h"

namespace Core {

// What a client hands over to receive events. OnEvent runs on the source's thread; the event
// belongs to the source and lives only for the call.
class EventConsumer {
public:
    virtual ~EventConsumer() = default;
    virtual void OnEvent(const AttributeSource &event) = 0;
};

using EventConsumerPtr = Common::shared_ptr<EventConsumer>;

} // namespace Core
