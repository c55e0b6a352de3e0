/*
 * Turns a count of seconds into local calendar fields and prints them as text separated by colons.
 */
#include "foundation/Time.h"

#include <cstdio>

namespace Common {

string time::toString() const
{
    const std::tm local = toLocalTime(m_seconds);
    char text[64];
    // std::tm counts years from 1900 and months from 0, hence the two offsets.
    std::snprintf(text, sizeof text, "%04d:%02d:%02d:%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return string(text);
}

std::tm time::toLocalTime(std::int64_t seconds)
{
    const auto value = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Fills a struct owned by this call, so concurrent callers do not overwrite each other's
    // result.
    localtime_r(&value, &local);
    return local;
}

} // namespace Common
