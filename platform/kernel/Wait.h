#pragma once

#include <cstdint>

namespace kernel {

// Results of the waits on kernel objects, in the system's numbering: a signalled object gives
// its index (0 for a single object), an abandoned mutex abandoned + index.
inline constexpr std::uint32_t waitObject0 = 0;
inline constexpr std::uint32_t waitAbandoned0 = 0x80;
inline constexpr std::uint32_t waitTimeout = 0x102;
inline constexpr std::uint32_t waitFailed = 0xFFFFFFFF;

// A wait without limit.
inline constexpr std::uint32_t infinite = 0xFFFFFFFF;

} // namespace kernel
