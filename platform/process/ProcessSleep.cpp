/*
 * Sends each wait to the sleeper installed for the whole process, or to the thread's real sleep
 * when none is.
 */
#include "platform/process/ProcessSleep.h"
#include "platform/process/ProcessControl.h"

#include <mutex>
#include <thread>

namespace kernel {
namespace {

std::mutex sleepGuard;
std::function<void(std::chrono::milliseconds)> installed;

} // namespace

void sleepFor(std::chrono::milliseconds duration)
{
    std::function<void(std::chrono::milliseconds)> sleeper;
    {
        // Copied out so that the wait runs without the lock: other threads can sleep meanwhile,
        // and a sleeper may call setSleeper itself.
        std::lock_guard lock(sleepGuard);
        sleeper = installed;
    }
    if (sleeper)
        sleeper(duration);
    else
        std::this_thread::sleep_for(duration);
}

namespace control {

void setSleeper(std::function<void(std::chrono::milliseconds)> sleeper)
{
    std::lock_guard lock(sleepGuard);
    installed = std::move(sleeper);
}

} // namespace control
} // namespace kernel
