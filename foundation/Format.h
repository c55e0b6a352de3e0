#pragma once

#include <cstdarg>
#include <string>

namespace util {

// printf formatting into a text of exactly the needed size (bounded, measured first). A format
// that yields nothing or fails gives the empty text.
std::string format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char *format, va_list arguments) __attribute__((format(printf, 1, 0)));

} // namespace util
