#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace OstrelSim {

// The calls the library answered, oldest first. It keeps the newest kCapacity calls so that a
// long-running tool cannot grow it without bound. Reply data is never kept: payloads may carry
// access ids and keys. Switched off, it keeps nothing. A tap sees every call that the log takes,
// whatever clears the log meanwhile.
class RequestLog {
public:
    static constexpr std::size_t kCapacity = 200000;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    void add(LogEntry entry);
    std::vector<LogEntry> entries() const;
    void clear();
    void setTap(std::function<void(const LogEntry &)> tap);

private:
    mutable std::mutex mutex_;
    std::deque<LogEntry> entries_;
    std::function<void(const LogEntry &)> tap_;
    std::atomic<bool> enabled_{true};
};

} // namespace OstrelSim
