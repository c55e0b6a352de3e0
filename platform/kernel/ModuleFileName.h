#pragma once

#include <string>

namespace kernel {

// The full path of the running program, cut to the 259 characters that the system's call gives
// at most; empty when it cannot be read.
std::string moduleFileName();

} // namespace kernel
