/*
 * Keeps a bounded list of calls under one mutex, handing each new entry to the tap before storing
 * it.
 */
#include "platform/ostrel/RequestLog.h"

#include <utility>

namespace OstrelSim {

void RequestLog::add(LogEntry entry)
{
    if (!enabled_)
        return;
    std::lock_guard lock(mutex_);
    // Runs with the mutex held, so a tap must not call entries, clear or setTap.
    if (tap_)
        tap_(entry);
    if (entries_.size() == kCapacity)
        entries_.pop_front();
    entries_.push_back(std::move(entry));
}

std::vector<LogEntry> RequestLog::entries() const
{
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

void RequestLog::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void RequestLog::setTap(std::function<void(const LogEntry &)> tap)
{
    std::lock_guard lock(mutex_);
    tap_ = std::move(tap);
}

} // namespace OstrelSim
