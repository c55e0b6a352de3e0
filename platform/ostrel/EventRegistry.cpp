/*
 * Keeps the registered callbacks and calls them on a thread of its own, so that a withdrawal and a
 * delivery cannot slip past each other. trigger works from a copy of the list; deliver checks each
 * pair again and notes the call in calls_ under the same lock, then runs the callback unlocked.
 * withdraw removes the pair first and then waits on callEnded_ until no other thread is inside its
 * callback.
 */
#include "platform/ostrel/EventRegistry.h"

#include <algorithm>

namespace OstrelSim {

void EventRegistry::add(const EventRegistration &registration)
{
    std::lock_guard lock(mutex_);
    for (EventRegistration &existing : registrations_) {
        if (existing.kind == registration.kind && existing.context == registration.context) {
            existing = registration;
            return;
        }
    }
    registrations_.push_back(registration);
}

bool EventRegistry::withdraw(uint32_t kind, void *context)
{
    std::unique_lock lock(mutex_);
    const bool found = std::erase_if(registrations_, [&](const EventRegistration &registration) {
                           return registration.kind == kind && registration.context == context;
                       }) != 0;
    // The caller may free the context once this answers. A callback that withdraws its own pair
    // runs on the calling thread, which must not wait for itself.
    const std::thread::id self = std::this_thread::get_id();
    // The wait releases the mutex, which the delivering thread needs to take its entry out of
    // calls_. No new call of the pair can start meanwhile unless it is registered again.
    callEnded_.wait(lock, [&] {
        return std::none_of(calls_.begin(), calls_.end(), [&](const Call &call) {
            return call.kind == kind && call.context == context && call.thread != self;
        });
    });
    return found;
}

std::vector<EventRegistration> EventRegistry::list() const
{
    std::lock_guard lock(mutex_);
    return registrations_;
}

void EventRegistry::clear()
{
    std::lock_guard lock(mutex_);
    registrations_.clear();
}

// The caller must hold mutex_; locking it here would lock it twice on one thread.
bool EventRegistry::registered(uint32_t kind, void *context) const
{
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const EventRegistration &registration) {
        return registration.kind == kind && registration.context == context;
    });
}

bool EventRegistry::deliver(const EventRegistration &registration, uint32_t event)
{
    {
        // Check and entry share one lock. Between two separate locks, a withdrawal could find no
        // call in flight and return just before the callback starts.
        std::lock_guard lock(mutex_);
        if (!registered(registration.kind, registration.context))
            return false;
        calls_.push_back({registration.kind, registration.context, std::this_thread::get_id()});
    }
    registration.callback(registration.kind, event, 0, registration.context);
    std::lock_guard lock(mutex_);
    // The thread is compared too, because two triggers may have the same pair in flight at once
    // and each must remove its own entry.
    calls_.erase(std::find_if(calls_.begin(), calls_.end(), [&](const Call &call) {
        return call.kind == registration.kind && call.context == registration.context &&
               call.thread == std::this_thread::get_id();
    }));
    // Withdrawals of different pairs may be waiting, so all of them are woken to check again.
    callEnded_.notify_all();
    return true;
}

std::size_t EventRegistry::trigger(uint32_t kind, uint32_t event)
{
    std::vector<EventRegistration> due = list();
    std::erase_if(due, [&](const EventRegistration &registration) { return registration.kind != kind; });
    if (due.empty())
        return 0;
    std::size_t calls = 0;
    std::thread caller([&] {
        for (const EventRegistration &registration : due)
            calls += deliver(registration, event) ? 1 : 0;
    });
    // The callbacks run one after another, and the join makes the count complete before it is
    // read.
    caller.join();
    return calls;
}

} // namespace OstrelSim
