#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Common {

// The length of the well-formed UTF-8 sequence at the start of a text that is not empty, and its
// code point; 0 when the bytes there are not one (a stray continuation byte, a cut, overlong or
// surrogate sequence, or one past U+10FFFF). Device texts are bytes: every escape of them walks
// them with this one reading.
std::size_t utf8SequenceAt(std::string_view text, std::uint32_t &code);

} // namespace Common
