#pragma once

#include <cstdint>

namespace kernel {

// The system's id of the calling thread (the kernel's thread id here).
std::uint32_t currentThreadId();

} // namespace kernel
