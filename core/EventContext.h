#pragma once

#include "foundation/SharedPtr.h"

namespace Core {

// Opaque data that a client passes with each watch; sources hold it while the watch lasts and
// never read it.
class EventContext {
public:
    virtual ~EventContext() = default;
};

using EventContextPtr = Common::shared_ptr<EventContext>;

} // namespace Core
