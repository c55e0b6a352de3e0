#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace util {

// UTF-8 to UTF-16 and back, one sequence at a time. Invalid input becomes the replacement (the
// component passes U+FFFD and 0x1A); a replacement of 0 makes it raise instead. Truncated input
// raises either way (error::DataTemplate<7>). An encoded NUL ends the UTF-8 conversion; a unit of
// 0 ends the UTF-16 conversion after it is written. Overlong forms and encoded surrogates are not
// refused.
std::u16string u8tou16(const std::string &utf8, char16_t replacement);
std::string u16tou8(const std::u16string &utf16, char replacement);

// Checks for text from outside (files, packages, settings, the command line), which a caller refuses
// rather than converts with a guess: they never raise.
// Every surrogate in its pair, up to the end or a unit of 0.
bool isWellFormedUtf16(std::u16string_view utf16);
// No malformed, truncated or overlong sequence, no encoded surrogate, nothing above U+10FFFF.
bool isWellFormedUtf8(std::string_view utf8);
// The UTF-8 form of well-formed UTF-16 (up to a unit of 0); none when a surrogate is unpaired.
std::optional<std::string> exactU16toU8(std::u16string_view utf16);

} // namespace util
