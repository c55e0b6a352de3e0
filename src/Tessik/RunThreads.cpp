/*
 * Runs a group of threads in three passes: it starts them, waits for them one by one while the
 * calling thread keeps dispatching its window messages, then grants a last wait if one overran.
 * Exceptions are caught per thread in each pass, so one failure only turns the shared result
 * false.
 */
#include "src/Tessik/RunThreads.h"

#include "foundation/Logging.h"
#include "platform/console/MessagePump.h"

#include <algorithm>
#include <exception>

namespace {

constexpr std::uint32_t slice = 250;
constexpr int secondWait = 500;

// Whether every thread started.
bool startAll(const std::vector<sys::Thread *> &threads, const char *name)
{
    bool started = true;
    for (sys::Thread *thread : threads) {
        try {
            thread->start();
        } catch (const std::exception &failure) {
            util::log("runThreads: run: %s: %s", name, failure.what());
            started = false;
        }
    }
    return started;
}

// Whether the thread is still running after the limit.
bool waitInSlices(sys::Thread &thread, std::uint32_t limit)
{
    // A limit of 600 gives waits of 250, 250 and 100; a limit of 0 waits for nothing and answers
    // true.
    for (std::uint32_t remaining = limit; remaining > 0;) {
        const std::uint32_t wait = std::min(slice, remaining);
        if (thread.wait(static_cast<int>(wait)))
            return false;
        pumpMessages();
        remaining -= wait;
    }
    return true;
}

} // namespace

bool pumpMessages()
{
    return console::pumpWindowMessages();
}

bool runThreads(const std::vector<sys::Thread *> &threads, const char *name, std::uint32_t limit)
{
    if (threads.empty()) {
        util::log("runThreads: run: %s: empty thread list", name);
        return true;
    }
    bool whole = startAll(threads, name);
    // Kept apart from `whole`, as overrunning the limit is not yet a failure: the thread may still
    // end in the second wait.
    bool unfinished = false;
    // The limit counts anew for each thread, so three threads with a limit of 1000 can hold the
    // caller for about 3 seconds here.
    for (sys::Thread *thread : threads) {
        // A thread that has already ended is collected too: its failure is known only to the wait.
        try {
            if (waitInSlices(*thread, limit))
                unfinished = true;
        } catch (const std::exception &failure) {
            util::log("runThreads: first wait: %s: %s", name, failure.what());
            whole = false;
        }
    }
    if (!unfinished)
        return whole;
    for (sys::Thread *thread : threads) {
        try {
            // No messages are dispatched during this wait.
            if (thread->isRunning() && !thread->wait(secondWait))
                whole = false;
        } catch (const std::exception &failure) {
            util::log("runThreads: second wait: %s: %s", name, failure.what());
            whole = false;
        }
    }
    return whole;
}
