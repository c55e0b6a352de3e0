#pragma once

#include <string>

namespace util {

// UTF-8 to UTF-16 and back, one sequence at a time. Invalid input becomes the replacement (the
// component passes U+FFFD and 0x1A); a replacement of 0 makes it raise instead. Truncated input
// raises either way (error::DataTemplate<7>). An encoded NUL ends the UTF-8 conversion; a unit of
// 0 ends the UTF-16 conversion after it is written. Overlong forms and encoded surrogates are not
// refused.
std::u16string u8tou16(const std::string &utf8, char16_t replacement);
std::string u16tou8(const std::u16string &utf16, char replacement);

} // namespace util
