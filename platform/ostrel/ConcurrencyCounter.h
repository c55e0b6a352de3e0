#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <atomic>
#include <cstdint>

namespace OstrelSim {

// Counts the requests in progress, the most there were at once and all there were; lock-free, so
// counting never orders the requests it counts.
class ConcurrencyCounter {
public:
    void enter();
    void leave() { current_.fetch_sub(1, std::memory_order_relaxed); }
    Concurrency snapshot() const;

private:
    std::atomic<uint32_t> current_{0};
    std::atomic<uint32_t> maximum_{0};
    std::atomic<uint64_t> requests_{0};
};

// Enters on construction and leaves on destruction.
class ConcurrencyScope {
public:
    explicit ConcurrencyScope(ConcurrencyCounter &counter) : counter_(counter) { counter_.enter(); }
    ~ConcurrencyScope() { counter_.leave(); }
    ConcurrencyScope(const ConcurrencyScope &) = delete;
    ConcurrencyScope &operator=(const ConcurrencyScope &) = delete;

private:
    ConcurrencyCounter &counter_;
};

} // namespace OstrelSim
