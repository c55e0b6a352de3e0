#pragma once

#include "core/DeviceOperation.h"

#include <optional>
#include <string_view>

namespace Operations {

// The controller-parameter arguments whose values have a range, checked before anything is sent:
// the POST prompt time-out (a whole number of 0 to 255), the surface-analysis delays (whole
// numbers, which the write cuts to their largest value), each weekday's idle start and duration
// (0 to 24 hours), the read percentage (a number of 0 to 100) and, when no read percentage is
// given, the cache-ratio text (read and write percentages of 0 to 100 that add up to 100). The
// name of the first given argument outside its range, or null when all are in range.
const char *controllerParameterOutOfRange(const Core::DeviceOperation &operation);

// A read percentage: a whole decimal number with an optional fraction, nothing before or after
// it, from 0 to 100.
std::optional<double> readPercentOf(std::string_view text);

} // namespace Operations
