/*
 * Gets a lock by polling: waitForLock wraps a non-blocking flock in a callable, and waitUntilTaken
 * repeats it until it succeeds, fails or runs out of time.
 */
#include "LockWait.h"

#include "foundation/PrintableText.h"

#include <cerrno>
#include <cstdio>
#include <thread>

#include <sys/file.h>

namespace {

constexpr std::chrono::milliseconds poll(50);

bool waitsSaid = true;

// Without it a wait of a minute looks like a program that hangs.
void sayWait(std::chrono::steady_clock::duration left, const std::string &lock)
{
    // Rounded up, so 400 ms left is said as 1 second, never as 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    std::fprintf(stderr, "kiva-update: another update holds %s; waiting for it to end, at most %lld second%s\n",
                 Common::printable(lock).c_str(), static_cast<long long>(seconds), seconds == 1 ? "" : "s");
}

} // namespace

void sayWaits(bool say)
{
    waitsSaid = say;
}

LockOutcome waitUntilTaken(std::chrono::steady_clock::time_point deadline, WaitNotice &notice,
                           const std::function<LockOutcome()> &take)
{
    LockOutcome outcome;
    // The attempt comes before the deadline check, so a free lock is taken even when the deadline
    // has already passed.
    while ((outcome = take()) == LockOutcome::Busy) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return LockOutcome::Busy;
        if (!notice.said && waitsSaid)
            sayWait(deadline - now, notice.lock);
        notice.said = true;
        // Not cut short at the deadline: a wait can overrun it by about one poll, then tries once
        // more.
        std::this_thread::sleep_for(poll);
    }
    return outcome;
}

LockOutcome waitForLock(int descriptor, std::chrono::steady_clock::time_point deadline, WaitNotice &notice)
{
    return waitUntilTaken(deadline, notice, [descriptor] {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return LockOutcome::Held;
        // An interrupted attempt is retried like a held lock; any other errno is left as it is for
        // the caller's message.
        return errno == EWOULDBLOCK || errno == EINTR ? LockOutcome::Busy : LockOutcome::Unusable;
    });
}
