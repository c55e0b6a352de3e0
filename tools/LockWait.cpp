#include "LockWait.h"

#include <cerrno>
#include <thread>

#include <sys/file.h>

namespace {

constexpr std::chrono::milliseconds poll(50);

} // namespace

LockOutcome waitForLock(int descriptor, std::chrono::steady_clock::time_point deadline)
{
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return LockOutcome::Unusable;
        if (std::chrono::steady_clock::now() >= deadline)
            return LockOutcome::Busy;
        std::this_thread::sleep_for(poll);
    }
    return LockOutcome::Held;
}
