#pragma once

#include <cstdint>

namespace sys {

// Microseconds since the start of the current day (midnight UTC), read from the steady clock after
// lining it up once with the wall clock; serialised by a mutex of its own.
std::uint64_t microsecondsToday();

} // namespace sys
