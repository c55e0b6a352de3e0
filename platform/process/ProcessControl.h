#pragma once

#include <chrono>
#include <functional>
#include <string>

// What a host sets for every module of its process; the product never includes this.
namespace kernel::control {

// The command line that every module of the process reads from now on.
void setCommandLine(std::u16string line);
// Back to the arguments the process was started with.
void forgetCommandLine();

// Takes every sleep of the process from now on (on the sleeping thread); an empty one sleeps for
// real again.
void setSleeper(std::function<void(std::chrono::milliseconds)> sleeper);

} // namespace kernel::control
