#pragma once

#include <cstdint>

namespace kernel {

// The calling thread's code of the last failed kernel call (an errno value here), kept per
// thread as the system keeps it, so a caller reads it right after the call that failed.
std::uint32_t lastError();
void setLastError(std::uint32_t code);

} // namespace kernel
