#pragma once

#include <string>
#include <string_view>

namespace Common {

// A text from a device, an image, a file or a setting as a person or a line-based log may be shown
// it: line feed, carriage return and tab become "\n", "\r" and "\t", every other control character
// (C0, DEL, and C1 as "\u0080".."\u009f") and every byte that does not begin a well-formed UTF-8
// sequence becomes "\xhh", so that the text stays on its line and never drives a terminal. Other
// text, backslashes included, stays as it is: Windows paths keep their look, and a printable text
// is its own escape.
std::string printable(std::string_view text);

} // namespace Common
