#pragma once

#include "platform/ostrel/CallSite.h"

#include <mutex>
#include <optional>
#include <vector>

namespace OstrelSim {

// Entries with a Match and a repeat count (faults, scripted replies). A call takes the first entry
// that matches it, in the order the entries were added, and uses up one of its repeats.
template <class Entry>
class MatchQueue {
public:
    void add(const Entry &entry)
    {
        if (entry.times == 0)
            return;
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }

    std::optional<Entry> take(const CallSite &site)
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (!site.matches(it->match))
                continue;
            Entry taken = *it;
            if (it->times != kAlways && --it->times == 0)
                entries_.erase(it);
            return taken;
        }
        return std::nullopt;
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace OstrelSim
