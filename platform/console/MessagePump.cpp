/*
 * Counts the calls to the message pump and runs the installed hook in each.
 */
#include "platform/console/MessagePump.h"

#include "platform/console/ConsoleControl.h"

#include <atomic>

namespace console {
namespace {
std::atomic<unsigned> pumpCalls{0};
std::function<void()> pumpHook;
} // namespace

bool pumpWindowMessages()
{
    // Counting comes first, so a hook that reads the counter finds its own call included.
    ++pumpCalls;
    if (pumpHook)
        pumpHook();
    return true;
}

namespace control {

unsigned messagePumpCalls()
{
    return pumpCalls;
}

void resetMessagePumpCalls()
{
    pumpCalls = 0;
}

void onMessagePump(std::function<void()> hook)
{
    pumpHook = std::move(hook);
}

} // namespace control
} // namespace console
