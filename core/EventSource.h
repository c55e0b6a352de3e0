#pragma once

namespace Core {

// A named source of events.
class EventSource {
public:
    virtual ~EventSource() = default;
};

} // namespace Core
