#pragma once

#include "foundation/Convertible.h"

#include <cstdint>
#include <ctime>

namespace Common {

// A point in time (seconds since 1970-01-01 UTC) that shows itself as local
// "year:month:day:hour:minute:second".
class time : public Convertible {
public:
    explicit time(std::int64_t seconds) : m_seconds(seconds) {}

    string toString() const override;
    std::int64_t seconds() const { return m_seconds; }

    static std::tm toLocalTime(std::int64_t seconds);

private:
    std::int64_t m_seconds;
};

} // namespace Common
