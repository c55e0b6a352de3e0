#pragma once

#include <chrono>

namespace kernel {

// Stands in for the system's sleep of the calling thread: the sleeper that a host installed for
// the whole process (ProcessControl.h) takes the wait, else the thread sleeps for real.
void sleepFor(std::chrono::milliseconds duration);

} // namespace kernel
