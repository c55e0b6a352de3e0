#pragma once

#include <cstdint>

// The command cache's own statuses; any other non-zero status is the library's.
inline constexpr uint32_t CACHE_STATUS_REFUSED = 0x80000004;          // a write neither simulated nor let pass
inline constexpr uint32_t CACHE_STATUS_MISSING_ARGUMENT = 0x80000005; // a record or out-argument is missing
inline constexpr uint32_t CACHE_STATUS_NO_STATE = 0x80000008;         // the handle has no cache state
inline constexpr uint32_t CACHE_STATUS_NOTHING_TO_DO = 0x8000000E;    // no checkpoint to take or roll back
