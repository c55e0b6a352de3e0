#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Operations {

// A number argument read whole: decimal digits only (no sign, no blanks, nothing after them) of a
// value from 0 to the maximum; anything else is no number. Unlike the library's lenient number
// reading, a text that would wrap or stop early is refused, since these numbers name memory and
// sizes that commands then trust.
std::optional<uint64_t> wholeDecimal(std::string_view text, uint64_t maximum);

} // namespace Operations
