#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace OstrelSim {

// The calls the library answered, oldest first. It keeps the newest kCapacity calls so that a
// long-running tool cannot grow it without bound. Reply data is never kept: payloads may carry
// access ids and keys.
class RequestLog {
public:
    static constexpr std::size_t kCapacity = 200000;

    void add(LogEntry entry);
    std::vector<LogEntry> entries() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<LogEntry> entries_;
};

} // namespace OstrelSim
