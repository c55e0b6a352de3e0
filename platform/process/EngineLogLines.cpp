#include "platform/process/EngineLogLines.h"
#include "platform/process/ProcessControl.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace kernel {
namespace {

// The engine hands lines on its threads; the host takes them on its own.
struct Lines {
    std::mutex guard;
    std::condition_variable arrived;
    bool followed = false;
    std::string waiting;
    std::size_t dropped = 0;
};

// Made on first use and never destroyed, so that a line logged while the process ends still finds
// it.
Lines &lines()
{
    static Lines *const made = new Lines;
    return *made;
}

// Read without the lock: an engine that no host follows pays one load per line.
std::atomic<bool> followed{false};

} // namespace

void handEngineLogLine(std::string_view line)
{
    if (!followed.load(std::memory_order_acquire))
        return;
    Lines &kept = lines();
    {
        std::lock_guard lock(kept.guard);
        if (!kept.followed)
            return;
        if (kept.waiting.size() + line.size() + 1 > engineLogLinesKept) {
            // A message may be several lines of the log; the host counts what it could not show in lines.
            kept.dropped += 1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), '\n'));
            return;
        }
        kept.waiting.append(line);
        kept.waiting += '\n';
    }
    kept.arrived.notify_one();
}

bool engineLogFollowed()
{
    return followed.load(std::memory_order_acquire);
}

namespace control {

void followEngineLog()
{
    Lines &kept = lines();
    std::lock_guard lock(kept.guard);
    kept.followed = true;
    kept.waiting.clear();
    kept.dropped = 0;
    followed.store(true, std::memory_order_release);
}

bool awaitEngineLogLines()
{
    Lines &kept = lines();
    std::unique_lock lock(kept.guard);
    kept.arrived.wait(lock, [&] { return !kept.followed || !kept.waiting.empty() || kept.dropped != 0; });
    return kept.followed;
}

EngineLogLines takeEngineLogLines()
{
    Lines &kept = lines();
    std::lock_guard lock(kept.guard);
    return {std::exchange(kept.waiting, {}), std::exchange(kept.dropped, 0)};
}

void stopFollowingEngineLog()
{
    Lines &kept = lines();
    {
        std::lock_guard lock(kept.guard);
        kept.followed = false;
        followed.store(false, std::memory_order_release);
    }
    kept.arrived.notify_all();
}

} // namespace control
} // namespace kernel
