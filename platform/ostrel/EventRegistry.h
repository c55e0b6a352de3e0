#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace OstrelSim {

// The event callbacks registered with codes 0x6003 and withdrawn with 0x6004, one per kind and
// context; registering the same pair again replaces its tolerance and callback.
class EventRegistry {
public:
    void add(const EventRegistration &registration);
    bool withdraw(uint32_t kind, void *context);
    std::vector<EventRegistration> list() const;
    void clear();
    // Calls the callbacks of a kind from a thread of the library's own, without holding the
    // registry's lock, so a callback may call the library again.
    std::size_t trigger(uint32_t kind, uint32_t event) const;

private:
    mutable std::mutex mutex_;
    std::vector<EventRegistration> registrations_;
};

} // namespace OstrelSim
