#include "transport/CommandTiming.h"

#include <atomic>

namespace {

// Flash workers read it while they send; a plain byte would be a data race.
std::atomic<bool> commandTiming{false};

} // namespace

bool isCommandTimingEnabled()
{
    return commandTiming.load(std::memory_order_relaxed);
}

void setCommandTimingEnabled(bool enabled)
{
    commandTiming.store(enabled, std::memory_order_relaxed);
}
