/*
 * Counts each entry in the running and the total count, then raises the maximum if this entry
 * passed it.
 */
#include "platform/ostrel/ConcurrencyCounter.h"

namespace OstrelSim {

void ConcurrencyCounter::enter()
{
    requests_.fetch_add(1, std::memory_order_relaxed);
    uint32_t now = current_.fetch_add(1, std::memory_order_relaxed) + 1;
    uint32_t seen = maximum_.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so an equal or larger maximum stored by another thread ends
    // the loop.
    while (now > seen && !maximum_.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

Concurrency ConcurrencyCounter::snapshot() const
{
    return {current_.load(std::memory_order_relaxed), maximum_.load(std::memory_order_relaxed),
            requests_.load(std::memory_order_relaxed)};
}

} // namespace OstrelSim
