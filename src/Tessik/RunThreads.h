#pragma once

#include "foundation/sys/Thread.h"

#include <cstdint>
#include <vector>

// Starts the threads and waits for each of them up to the limit, in slices of 250 ms with the
// window messages dispatched between slices; then gives each thread still running 500 ms more.
// Start and wait failures (a body that raised) are logged and the others still handled; a thread
// that has ended before its wait is collected all the same. A thread still running at the end is
// left running, owned by the caller, who must keep it alive. The answer is true when every thread
// started and ended without a failure, false otherwise. Every wait goes through the installed
// clock.
bool runThreads(const std::vector<sys::Thread *> &threads, const char *name, std::uint32_t limit);

// Dispatches the window messages waiting for the calling thread: false when one of them was the
// quit message.
bool pumpMessages();
