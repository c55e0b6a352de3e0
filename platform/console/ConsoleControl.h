#pragma once

#include <functional>

// Test controls of the console and message-pump stand-ins; the product never includes this.
namespace console::control {

// The message-pump calls since the last reset, and a hook that runs in each of them.
unsigned messagePumpCalls();
void resetMessagePumpCalls();
void onMessagePump(std::function<void()> hook);

} // namespace console::control
