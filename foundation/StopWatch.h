#pragma once

#include <cstdint>

namespace Common {

// Measures how long something took, in seconds with millisecond resolution, on the installed
// clock's steady time.
class StopWatch {
public:
    StopWatch();

    float elapsedSeconds() const;

private:
    std::int64_t m_start; // milliseconds
};

} // namespace Common
