/*
 * Runs bodies on detached threads and records their id, end and exit code in shared objects. A
 * starting thread publishes its id, runs the body, then publishes its result, signalling after
 * both steps. Waiters sleep on the one common signal and test their own condition under the common
 * guard, so these fields must be written with that guard held.
 */
#include "platform/kernel/KernelThread.h"

#include "platform/kernel/Faults.h"
#include "platform/kernel/LastError.h"
#include "platform/kernel/NeverDestroyed.h"
#include "platform/kernel/ThreadId.h"
#include "platform/kernel/Wait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace kernel {
namespace {
// One lock and one signal for every thread's start and end: a wait for any of several threads
// then needs nothing more than a wait for one. Never destroyed: a detached thread that ends late
// still signals them while the process exits.
struct ThreadStates {
    std::mutex guard;
    std::condition_variable changed;
};
NeverDestroyed<ThreadStates> states;
// Must follow the object it refers to, because the initialisers run in order of declaration.
std::mutex &stateGuard = states.get().guard;
std::condition_variable &stateChanged = states.get().changed;

// The caller holds the lock; it is released while sleeping and held again when the condition is
// tested and on return. A time of 0 merely tests the condition.
template <class Ready>
std::uint32_t waitUntil(std::unique_lock<std::mutex> &lock, std::uint32_t milliseconds, Ready ready)
{
    if (milliseconds == infinite) {
        stateChanged.wait(lock, ready);
        return waitObject0;
    }
    return stateChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), ready) ? waitObject0 : waitTimeout;
}

std::uint32_t failWith(std::uint32_t code)
{
    setLastError(code);
    return waitFailed;
}
} // namespace

ThreadHandle createThread(std::function<std::uint32_t()> body)
{
    if (const auto fault = takeFault(Call::CreateThread)) {
        setLastError(*fault);
        return nullptr;
    }
    auto thread = std::make_shared<KernelThread>();
    try {
        // The thread keeps its own reference to the object, so the caller may drop the handle
        // while the body runs.
        std::thread([thread, body = std::move(body)] {
            {
                std::lock_guard lock(stateGuard);
                thread->m_id = currentThreadId();
            }
            stateChanged.notify_all();
            // Runs without the guard, so a long body does not hold up other starts and waits.
            const std::uint32_t exitCode = body();
            {
                std::lock_guard lock(stateGuard);
                // Code and end flag change under one lock, so a waiter that sees the end also
                // finds the final code.
                thread->m_exitCode = exitCode;
                thread->m_ended = true;
            }
            // All waiters must wake, as a single wake-up could go to one waiting for a different
            // thread.
            stateChanged.notify_all();
        }).detach();
    } catch (const std::system_error &failure) {
        setLastError(static_cast<std::uint32_t>(failure.code().value()));
        return nullptr;
    }
    // The system hands out the new thread's id with its handle.
    std::unique_lock lock(stateGuard);
    // Returning earlier could show the caller an id of 0.
    stateChanged.wait(lock, [&] { return thread->m_id != 0; });
    return thread;
}

bool exitCodeOfThread(const ThreadHandle &thread, std::uint32_t &code)
{
    if (!thread) {
        setLastError(EINVAL);
        return false;
    }
    std::lock_guard lock(stateGuard);
    code = thread->m_exitCode;
    return true;
}

std::uint32_t waitForThread(const ThreadHandle &thread, std::uint32_t milliseconds)
{
    if (const auto fault = takeFault(Call::WaitThread))
        return failWith(*fault);
    if (!thread)
        return failWith(EINVAL);
    std::unique_lock lock(stateGuard);
    return waitUntil(lock, milliseconds, [&] { return thread->m_ended; });
}

std::uint32_t waitForAnyThread(const std::vector<ThreadHandle> &threads, std::uint32_t milliseconds)
{
    if (const auto fault = takeFault(Call::WaitAnyThread))
        return failWith(*fault);
    // Null handles are ruled out here because the search below dereferences every entry.
    const bool usable = !threads.empty() && threads.size() <= maximumWaitObjects &&
                        std::ranges::none_of(threads, [](const ThreadHandle &t) { return !t; });
    if (!usable)
        return failWith(EINVAL);
    std::unique_lock lock(stateGuard);
    const auto ended = [&] { return std::ranges::find_if(threads, [](const ThreadHandle &t) { return t->m_ended; }); };
    const std::uint32_t result = waitUntil(lock, milliseconds, [&] { return ended() != threads.end(); });
    if (result != waitObject0)
        return result;
    // The lock is still held and an end flag is not cleared again, so the second search finds an
    // entry. It picks the lowest index, not the earliest end: with threads 1 and 2 both ended, the
    // result is 1.
    return static_cast<std::uint32_t>(ended() - threads.begin());
}

} // namespace kernel
