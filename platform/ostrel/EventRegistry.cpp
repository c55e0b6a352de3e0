#include "platform/ostrel/EventRegistry.h"

#include <algorithm>
#include <thread>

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
    std::lock_guard lock(mutex_);
    return std::erase_if(registrations_, [&](const EventRegistration &registration) {
               return registration.kind == kind && registration.context == context;
           }) != 0;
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

std::size_t EventRegistry::trigger(uint32_t kind, uint32_t event) const
{
    std::vector<EventRegistration> due = list();
    std::erase_if(due, [&](const EventRegistration &registration) { return registration.kind != kind; });
    std::thread caller([&] {
        for (const EventRegistration &registration : due) {
            registration.callback(registration.kind, event, 0, registration.context);
        }
    });
    caller.join();
    return due.size();
}

} // namespace OstrelSim
