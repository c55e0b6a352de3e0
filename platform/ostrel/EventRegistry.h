#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace OstrelSim {

// The event callbacks registered with codes 0x6003 and withdrawn with 0x6004, one per kind and
// context; registering the same pair again replaces its tolerance and callback. Once a withdrawal
// has answered, its pair is never called again: a call in flight is waited for, and each call
// checks that its pair is still registered when it starts.
class EventRegistry {
public:
    void add(const EventRegistration &registration);
    bool withdraw(uint32_t kind, void *context);
    std::vector<EventRegistration> list() const;
    void clear();
    // Calls the callbacks of a kind from a thread of the library's own, without holding the
    // registry's lock, so a callback may call the library again. Gives the number of calls.
    std::size_t trigger(uint32_t kind, uint32_t event);

private:
    struct Call {
        uint32_t kind;
        void *context;
        std::thread::id thread;
    };

    bool registered(uint32_t kind, void *context) const;
    bool deliver(const EventRegistration &registration, uint32_t event);

    mutable std::mutex mutex_;
    std::condition_variable callEnded_;
    std::vector<EventRegistration> registrations_;
    std::vector<Call> calls_; // in flight
};

} // namespace OstrelSim
