#pragma once

#include "core/EventSource.h"

#include <new>

// Makes the event source of one class when the first subscription names it.
class EventSourceCreatorBase {
public:
    virtual ~EventSourceCreatorBase() = default;
    // Owned by the caller; null when it cannot be allocated.
    virtual Core::EventSource *Create() = 0;
};

template <class S>
class EventSourceCreator : public EventSourceCreatorBase {
public:
    Core::EventSource *Create() override { return new (std::nothrow) S(); }
};
