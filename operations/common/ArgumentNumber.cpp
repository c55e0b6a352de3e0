/*
 * Parses a text into a bounded unsigned number, or gives nullopt.
 */
#include "operations/common/ArgumentNumber.h"

#include <charconv>

namespace Operations {

std::optional<uint64_t> wholeDecimal(std::string_view text, uint64_t maximum)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    uint64_t value = 0;
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // "12k" parses as 12 but stops before the end, and a value beyond 64 bits sets the error,
    // whatever the maximum.
    if (error != std::errc() || stop != end || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace Operations
