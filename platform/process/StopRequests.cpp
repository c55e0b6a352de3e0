/*
 * Counts the holds on stop requests and keeps one flag for a request noted while a hold is taken.
 */
#include "platform/process/StopRequests.h"
#include "platform/process/ProcessControl.h"

#include <atomic>

namespace kernel {
namespace {

std::atomic<int> holds{0};
std::atomic<bool> requested{false};

// A signal handler reads and sets them.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

} // namespace

void holdStopRequests()
{
    holds.fetch_add(1);
}

void releaseStopRequests()
{
    // The flag is left alone: a noted request outlives the last hold until forgetStopRequest
    // clears it.
    holds.fetch_sub(1);
}

bool stopRequested()
{
    return requested.load();
}

namespace control {

bool noteStopRequest()
{
    if (holds.load() == 0)
        return false;
    requested.store(true);
    return true;
}

void forgetStopRequest()
{
    requested.store(false);
}

} // namespace control
} // namespace kernel
